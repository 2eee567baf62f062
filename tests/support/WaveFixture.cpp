#include "support/WaveFixture.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace corvane::testing {

namespace {
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
}
void PutTag(std::vector<std::uint8_t>& out, const std::string& tag) {
  for (std::size_t i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(i < tag.size() ? tag[i] : ' '));
}
}  // namespace

std::vector<std::uint8_t> WaveHeaderBytes(const WaveSpec& spec) {
  const std::int16_t blockAlign =
      spec.blockAlign >= 0 ? spec.blockAlign
                           : static_cast<std::int16_t>(spec.numChannels * spec.bitsPerSample / 8);
  const std::int32_t dataSize =
      spec.dataSize >= 0 ? spec.dataSize : static_cast<std::int32_t>(spec.data.size());
  std::vector<std::uint8_t> out;
  PutTag(out, "RIFF");
  Put(out, static_cast<std::uint32_t>(36 + static_cast<std::int64_t>(dataSize)), 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put(out, 16, 4);
  Put(out, static_cast<std::uint16_t>(spec.audioFormat), 2);
  Put(out, static_cast<std::uint16_t>(spec.numChannels), 2);
  Put(out, static_cast<std::uint32_t>(spec.sampleRate), 4);
  Put(out, static_cast<std::uint32_t>(spec.sampleRate * blockAlign), 4);
  Put(out, static_cast<std::uint16_t>(blockAlign), 2);
  Put(out, static_cast<std::uint16_t>(spec.bitsPerSample), 2);
  PutTag(out, spec.dataTag);
  Put(out, static_cast<std::uint32_t>(dataSize), 4);
  return out;
}

std::vector<std::uint8_t> WaveBytes(const WaveSpec& spec) {
  std::vector<std::uint8_t> out = WaveHeaderBytes(spec);
  out.insert(out.end(), spec.data.begin(), spec.data.end());
  out.insert(out.end(), spec.trailer.begin(), spec.trailer.end());
  return out;
}

std::vector<std::uint8_t> Bytes16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out;
  for (std::int16_t s : samples) Put(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

std::vector<std::uint8_t> Bytes32(const std::vector<std::int32_t>& samples) {
  std::vector<std::uint8_t> out;
  for (std::int32_t s : samples) Put(out, static_cast<std::uint32_t>(s), 4);
  return out;
}

TempDir::TempDir() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("corvane-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  const std::filesystem::path file = path_ / std::filesystem::path(name);
  WriteFile(file, bytes);
  return file.string();
}

}  // namespace corvane::testing
