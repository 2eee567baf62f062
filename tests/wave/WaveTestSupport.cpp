/*
 * Builds odd input files and works out independently what a load should leave behind. Tests patch
 * or generate bytes, run the loader on the shared player state, then compare that state with a
 * slow model that visits one data byte at a time. The frame counts and progress text describe the
 * same model at a point partway through, so a test can check a load while it is still running.
 */
#include "WaveTestSupport.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "player/LittleEndian.h"
#include "player/PlayerState.h"
#include "wave/WaveLoader.h"

namespace corvane::testing {

// Runs LoadWave alone, so the arrays keep the size it gives them: 100 frames leave 200 entries,
// where OpenCommand ends with 613.
void LoadIntoPlayer(const std::string& path) {
  PlayerState& p = Player();
  LoadWave(path, p.Header, p.RawBytes, p.DataByteCount, p.LeftSamples, p.RightSamples,
           p.FrameCount);
}

namespace {
template <typename T>
void Patch(std::vector<std::uint8_t>& bytes, std::size_t offset, T value) {
  // Throwing keeps a wrong offset in a test from writing outside the vector.
  if (offset + sizeof(T) > bytes.size()) throw std::out_of_range("a patch past the file's end");
  StoreLittleEndian(bytes.data() + offset, value);
}
}  // namespace

void Patch32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
  Patch(bytes, offset, value);
}

void Patch16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int16_t value) {
  Patch(bytes, offset, value);
}

std::vector<std::uint8_t> PatternBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::uint32_t state = 12345;
  for (auto& byte : bytes) {
    state = state * 1103515245u + 12345u;
    // The remainder is 0 to 254, so adding 1 gives 1 to 255 and never zero. The fixed seed makes
    // every run produce the same bytes.
    byte = static_cast<std::uint8_t>(1 + (state >> 16) % 255);
  }
  return bytes;
}

namespace {
// The little-endian T at data byte `at`; bytes past the end of `bytes` read as zero.
template <typename T>
T Little(const std::vector<std::uint8_t>& bytes, std::int64_t at) {
  std::array<std::uint8_t, sizeof(T)> held{};
  for (std::size_t b = 0; b < sizeof(T); ++b) {
    const auto index = static_cast<std::size_t>(at) + b;
    if (index < bytes.size()) held[b] = bytes[index];
  }
  return LoadLittleEndian<T>(held.data());
}
std::int16_t Eight(const std::vector<std::uint8_t>& bytes, std::int64_t at) {
  const auto index = static_cast<std::size_t>(at);
  const int b = index < bytes.size() ? bytes[index] : 0;
  // Centres the unsigned byte on 128 and scales it to 16 bits: 0 gives -32768, 128 gives 0 and 255
  // gives 32512.
  return static_cast<std::int16_t>((b - 128) * 256);
}
std::int16_t Sample(const std::vector<std::uint8_t>& bytes, std::int64_t at, int bits) {
  if (bits == 16) return Little<std::int16_t>(bytes, at);
  // Division rounds toward zero where an arithmetic shift would round down: -1 gives 0, not -1.
  return static_cast<std::int16_t>(Little<std::int32_t>(bytes, at) / 65536);
}
}  // namespace

Channels ModelDecode(int numChannels, int bitsPerSample, const std::vector<std::uint8_t>& fromData,
                     std::int64_t count, std::size_t arraySize) {
  Channels out{std::vector<std::int16_t>(arraySize), std::vector<std::int16_t>(arraySize)};
  for (std::int64_t i = 0; i < count; ++i) {
    if (bitsPerSample == 8 && numChannels == 1) {
      out.left.at(i) = out.right.at(i) = Eight(fromData, i);
    } else if (bitsPerSample == 8) {
      (i % 2 == 0 ? out.left : out.right).at(i / 2) = Eight(fromData, i);
    } else {
      const int width = bitsPerSample / 8;
      const int perFrame = width * numChannels;
      // A frame is decoded whole at its first byte, so a partial last frame is written too and the
      // arrays need room for it.
      if (i % perFrame != 0) continue;
      out.left.at(i / perFrame) = Sample(fromData, i, bitsPerSample);
      out.right.at(i / perFrame) =
          numChannels == 1 ? out.left.at(i / perFrame) : Sample(fromData, i + width, bitsPerSample);
    }
  }
  return out;
}

std::int64_t LeftFramesDone(int numChannels, int bitsPerSample, std::int64_t bytesDone) {
  const int perFrame = numChannels * bitsPerSample / 8;
  // Rounds up, since a frame counts from its first byte: 9 bytes of 4-byte frames give 3.
  return (bytesDone + perFrame - 1) / perFrame;
}

std::int64_t RightFramesDone(int numChannels, int bitsPerSample, std::int64_t bytesDone) {
  // Here the right sample is the frame's second byte, so 3 bytes done give 2 left frames but 1
  // right.
  if (numChannels == 2 && bitsPerSample == 8) return bytesDone / 2;
  return LeftFramesDone(numChannels, bitsPerSample, bytesDone);
}

std::string ModelProgress(std::int64_t index, std::int64_t count) {
  // Dividing first matters: 29 / 100 * 100 falls just below 29 and shows 28%. The count must not
  // be zero.
  const double quotient = static_cast<double>(index) / static_cast<double>(count);
  return std::to_string(static_cast<long long>(std::floor(quotient * 100.0))) + "%";
}

}  // namespace corvane::testing
