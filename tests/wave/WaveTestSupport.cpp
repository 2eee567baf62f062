#include "WaveTestSupport.h"

#include <cmath>

#include "player/PlayerState.h"
#include "wave/WaveLoader.h"

namespace corvane::testing {

void LoadIntoPlayer(const std::string& path) {
  PlayerState& p = Player();
  LoadWave(path, p.Header, p.RawBytes, p.DataByteCount, p.LeftSamples, p.RightSamples,
           p.FrameCount);
}

void Patch32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t b = 0; b < 4; ++b)
    bytes.at(offset + b) = static_cast<std::uint8_t>(bits >> (8 * b));
}

void Patch16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  for (std::size_t b = 0; b < 2; ++b)
    bytes.at(offset + b) = static_cast<std::uint8_t>(bits >> (8 * b));
}

std::vector<std::uint8_t> PatternBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::uint32_t state = 12345;
  for (auto& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(1 + (state >> 16) % 255);
  }
  return bytes;
}

namespace {
std::int64_t Little(const std::vector<std::uint8_t>& bytes, std::int64_t at, int width) {
  std::uint64_t bits = 0;
  for (int b = 0; b < width; ++b) {
    const auto index = static_cast<std::size_t>(at + b);
    bits |= std::uint64_t{index < bytes.size() ? bytes[index] : std::uint8_t{0}} << (8 * b);
  }
  if (width == 2) return static_cast<std::int16_t>(bits);
  return static_cast<std::int32_t>(bits);
}
std::int16_t Eight(const std::vector<std::uint8_t>& bytes, std::int64_t at) {
  const auto index = static_cast<std::size_t>(at);
  const int b = index < bytes.size() ? bytes[index] : 0;
  return static_cast<std::int16_t>((b - 128) * 256);
}
std::int16_t Sample(const std::vector<std::uint8_t>& bytes, std::int64_t at, int bits) {
  if (bits == 16) return static_cast<std::int16_t>(Little(bytes, at, 2));
  return static_cast<std::int16_t>(Little(bytes, at, 4) / 65536);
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
  return (bytesDone + perFrame - 1) / perFrame;
}

std::int64_t RightFramesDone(int numChannels, int bitsPerSample, std::int64_t bytesDone) {
  if (numChannels == 2 && bitsPerSample == 8) return bytesDone / 2;
  return LeftFramesDone(numChannels, bitsPerSample, bytesDone);
}

std::string ModelProgress(std::int64_t index, std::int64_t count) {
  const double quotient = static_cast<double>(index) / static_cast<double>(count);
  return std::to_string(static_cast<long long>(std::floor(quotient * 100.0))) + "%";
}

}  // namespace corvane::testing
