/*
 * Builds WAV files in memory, fields in file order, and writes them into a temporary folder.
 * Values go out as the spec gives them, unchecked, so a header may contradict itself or its data.
 */
#include "support/WaveFixture.h"

#include <concepts>
#include <fstream>
#include <random>
#include <stdexcept>

#include "player/LittleEndian.h"

namespace corvane::testing {

namespace {
template <std::integral T>
void Put(std::vector<std::uint8_t>& out, T value) {
  // The argument's type sets the field's width: an int16_t adds 2 bytes, an int32_t 4. The address
  // is taken after the resize, which may move the buffer.
  out.resize(out.size() + sizeof(T));
  StoreLittleEndian(out.data() + out.size() - sizeof(T), value);
}
void PutTag(std::vector<std::uint8_t>& out, const std::string& tag) {
  // Four bytes whatever the tag's length, cut or padded with spaces, so the fields after it keep
  // their offsets.
  for (std::size_t i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(i < tag.size() ? tag[i] : ' '));
}
}  // namespace

std::vector<std::uint8_t> WaveHeaderBytes(const WaveSpec& spec) {
  // Only a negative value is derived, so an explicit 0 reaches the header. Stereo 16-bit gives 2 *
  // 16 / 8 = 4.
  const std::int16_t blockAlign =
      spec.blockAlign >= 0 ? spec.blockAlign
                           : static_cast<std::int16_t>(spec.numChannels * spec.bitsPerSample / 8);
  const std::int32_t dataSize =
      spec.dataSize >= 0 ? spec.dataSize : static_cast<std::int32_t>(spec.data.size());
  std::vector<std::uint8_t> out;
  PutTag(out, "RIFF");
  // The 44 header bytes less the 8 of this tag and size; 8 data bytes give 44. The sum is made in
  // 64 bits because a dataSize near the int32_t maximum would overflow.
  Put(out, static_cast<std::uint32_t>(36 + static_cast<std::int64_t>(dataSize)));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put(out, std::uint32_t{16});
  Put(out, spec.audioFormat);
  Put(out, spec.numChannels);
  Put(out, spec.sampleRate);
  // Follows an overridden blockAlign too; the defaults give 44100 * 4 = 176400.
  Put(out, static_cast<std::int32_t>(spec.sampleRate * blockAlign));
  Put(out, blockAlign);
  Put(out, spec.bitsPerSample);
  PutTag(out, spec.dataTag);
  Put(out, dataSize);
  return out;
}

std::vector<std::uint8_t> WaveBytes(const WaveSpec& spec) {
  std::vector<std::uint8_t> out = WaveHeaderBytes(spec);
  // The data goes in whole whatever dataSize declares, so a file can hold more or less than its
  // header says.
  out.insert(out.end(), spec.data.begin(), spec.data.end());
  out.insert(out.end(), spec.trailer.begin(), spec.trailer.end());
  return out;
}

std::vector<std::uint8_t> Bytes16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out;
  for (std::int16_t s : samples) Put(out, s);
  return out;
}

std::vector<std::uint8_t> Bytes32(const std::vector<std::int32_t>& samples) {
  std::vector<std::uint8_t> out;
  for (std::int32_t s : samples) Put(out, s);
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
  // The overload that reports through an error code, since an exception leaving a destructor would
  // end the test run.
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open shows here as well, because the stream stays in its failed state.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  // The name and the returned path are UTF-8, as the loader takes them: a narrow
  // std::filesystem::path would read them in the ANSI code page on Windows.
  const std::filesystem::path file =
      path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
  WriteFile(file, bytes);
  const std::u8string utf8 = file.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace corvane::testing
