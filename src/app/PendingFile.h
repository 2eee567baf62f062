#pragma once
// A file that appears whole or not at all: written to a temporary file beside its path and
// renamed into place once complete. A failure, or Ctrl+C, SIGTERM or SIGHUP while it is
// written, leaves no part of it behind and whatever stood at the path as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

class PendingFile {
 public:
  /// Creates the temporary file; Failure(FileOpen), naming `path`, when it cannot.
  explicit PendingFile(const std::string& path);
  /// Removes the temporary file unless it was committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  /// Appends `count` bytes; Failure(FileOpen) when they cannot be written.
  void Write(const std::uint8_t* bytes, std::size_t count);
  /// Closes the file and renames it to its path; Failure(FileOpen) when either fails.
  void Commit();

 private:
  void Restore();

  std::string path_;
  int descriptor_ = -1;
  bool committed_ = false;
  std::vector<void (*)(int)> previous_;  // the signals' handlers before ours
};

}  // namespace corvane
