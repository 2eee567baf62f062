#pragma once
// The loader's file access: open for reading, positioned reads that yield zeros past the end
// of the file, close. Failures carry an Italian description of the cause.

#include <cstdint>
#include <string>

namespace corvane {

struct WaveFile {
  int descriptor = -1;
  std::int64_t size = 0;  // bytes, as the file stood when opened
  std::string path;
};

/// Opens `path` for reading; Failure(FileOpen) naming the cause when it cannot.
WaveFile OpenWaveFile(const std::string& path);

/// Fills `count` bytes from `offset` on. Bytes past the end of the file, as it stood when
/// opened, read as zero; a read error of the system, or a file that has become shorter than
/// that since, is a Failure.
void ReadWaveBytes(const WaveFile& file, std::int64_t offset, std::uint8_t* bytes,
                   std::int64_t count);

/// Closes the file if it is open; safe to call twice.
void CloseWaveFile(WaveFile& file);

/// The last component of `path`: what the user chose, without the folders.
inline std::string FileNameOf(const std::string& path) {
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.rfind('/');
#endif
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace corvane
