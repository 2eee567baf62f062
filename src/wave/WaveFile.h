#pragma once
// The loader's file access: open for reading, positioned reads that yield zeros past the end
// of the file, close. Failures carry an Italian description of the cause.

#include <cstdint>
#include <string>

#include "player/LoadedFile.h"  // FileNameOf, for the texts that name a file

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

}  // namespace corvane
