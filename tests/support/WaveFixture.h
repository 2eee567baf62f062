#pragma once
// Writes WAV files for tests and benchmarks: a canonical 44-byte header followed by the given
// data.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::testing {

struct WaveSpec {
  std::int16_t audioFormat = 1;
  std::int16_t numChannels = 2;
  std::int32_t sampleRate = 44100;
  std::int16_t bitsPerSample = 16;
  std::int16_t blockAlign = -1;  // -1: numChannels * bitsPerSample / 8
  std::int32_t dataSize = -1;    // -1: the size of `data`
  std::string dataTag = "data";
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> trailer;  // bytes after the data (not counted in dataSize)
};

/// The 44 header bytes of `spec` alone, for data written on its own.
std::vector<std::uint8_t> WaveHeaderBytes(const WaveSpec& spec);
/// The 44 header bytes and the data of `spec`.
std::vector<std::uint8_t> WaveBytes(const WaveSpec& spec);
/// Writes `bytes` to `path`; throws std::runtime_error when it cannot.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

/// Little-endian bytes of 16-bit samples.
std::vector<std::uint8_t> Bytes16(const std::vector<std::int16_t>& samples);
/// Little-endian bytes of 32-bit samples.
std::vector<std::uint8_t> Bytes32(const std::vector<std::int32_t>& samples);

/// A temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  /// Writes `bytes` to `name` inside the folder and returns the full path.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::string Write(const std::string& name, const WaveSpec& spec) const {
    return Write(name, WaveBytes(spec));
  }

 private:
  std::filesystem::path path_;
};

}  // namespace corvane::testing
