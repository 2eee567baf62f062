#pragma once
// A file that appears whole or not at all: written to a temporary file beside its path and
// renamed into place once complete. A failure, or Ctrl+C, SIGTERM or SIGHUP while it is
// written, leaves no part of it behind and whatever stood at the path as it was. A symbolic
// link is followed: the file it names is the one replaced, and the link stays. On POSIX
// systems, what is not a plain file (a FIFO, a device, a terminal, a pipe) is written in place,
// as it comes, since replacing it would take it away from whoever reads it.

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
  bool inPlace_ = false;  // written where it is, without a temporary file
  int folder_ = -1;       // the folder of the temporary file and of the file it becomes
  std::string final_;     // the name in that folder that the temporary file takes
  bool committed_ = false;
  std::vector<void (*)(int)> previous_;  // the signals' handlers before ours
};

}  // namespace corvane
