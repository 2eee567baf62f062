/*
 * Turns ranges of data bytes into two 16-bit channels. ChooseDecodingMode picks the mode;
 * DecodeBytes then handles bytes that were read, and DecodeZeros handles ranges whose bytes are
 * all zero. Both number bytes and frames from the start of the data, so consecutive ranges can be
 * decoded one after another into the same arrays. Nothing is remembered between calls, and neither
 * routine checks the arrays' bounds.
 */
#include "wave/WaveDecode.h"

#include <algorithm>

#include "player/LittleEndian.h"
#include "wave/SizeFresh.h"

namespace corvane {

namespace {

std::int16_t Sample16(const std::uint8_t* at) { return LoadLittleEndian<std::int16_t>(at); }

std::int16_t Sample32(const std::uint8_t* at) {
  return Convert32(LoadLittleEndian<std::int32_t>(at));
}

std::int64_t CeilDiv(std::int64_t value, std::int64_t divisor) {
  return (value + divisor - 1) / divisor;  // values here are never negative
}

// The modes that act only at the first byte of each frame: frame f is decoded from data byte
// f * bytesPerFrame on.
template <int bytesPerFrame, typename Frame>
void DecodeFrames(const std::uint8_t* bytes, std::int64_t first, std::int64_t last, Frame decode) {
  // A frame belongs to the range that holds its first byte, so adjoining ranges neither skip nor
  // repeat one. With 4-byte frames, bytes 5 to 8 (first 5, last 9) give frames 2 up to 3: frame 2
  // alone, which starts at byte 8.
  const std::int64_t firstFrame = CeilDiv(first, bytesPerFrame);
  const std::int64_t endFrame = CeilDiv(last, bytesPerFrame);
  if (firstFrame >= endFrame) return;
  // `bytes` starts at data byte `first`, not at a frame: in that example the offset is 8 - 5 = 3.
  // Decoding frame 2 then reads data bytes 8 to 11, beyond `last`.
  const std::uint8_t* at = bytes + (firstFrame * bytesPerFrame - first);
  for (std::int64_t f = firstFrame; f < endFrame; ++f, at += bytesPerFrame) decode(f, at);
}

}  // namespace

std::optional<DecodingMode> ChooseDecodingMode(std::int16_t numChannels,
                                               std::int16_t bitsPerSample) {
  // Both values must match exactly; 24-bit samples or three channels, for instance, fall through
  // to no mode.
  if (numChannels == 1 && bitsPerSample == 8) return DecodingMode::Mono8;
  if (numChannels == 1 && bitsPerSample == 16) return DecodingMode::Mono16;
  if (numChannels == 1 && bitsPerSample == 32) return DecodingMode::Mono32;
  if (numChannels == 2 && bitsPerSample == 8) return DecodingMode::Stereo8;
  if (numChannels == 2 && bitsPerSample == 16) return DecodingMode::Stereo16;
  if (numChannels == 2 && bitsPerSample == 32) return DecodingMode::Stereo32;
  return std::nullopt;
}

int BytesPerFrame(DecodingMode mode) {
  switch (mode) {
    case DecodingMode::Mono8:
      return 1;
    case DecodingMode::Mono16:
      return 2;
    case DecodingMode::Mono32:
      return 4;
    case DecodingMode::Stereo8:
      return 2;
    case DecodingMode::Stereo16:
      return 4;
    case DecodingMode::Stereo32:
      return 8;
  }
  // Reached only by a value outside the enumeration; 1 keeps divisions by the result valid.
  return 1;
}

bool ZeroBytesAreZeroSamples(DecodingMode mode) {
  return mode != DecodingMode::Mono8 && mode != DecodingMode::Stereo8;
}

void DecodeBytes(DecodingMode mode, const std::uint8_t* bytes, std::int64_t first,
                 std::int64_t last, std::int16_t* left, std::int16_t* right) {
  switch (mode) {
    case DecodingMode::Mono8:
      for (std::int64_t i = first; i < last; ++i) left[i] = right[i] = Convert8(bytes[i - first]);
      return;
    case DecodingMode::Stereo8: {
      // Byte 2f is the left sample of frame f and byte 2f + 1 its right one; a range may
      // start or end between the two.
      std::int64_t i = first;
      // An odd start is the right sample of a frame whose left byte lies before the range. For
      // bytes 3 to 6, byte 3 sets right[1], the loop takes 4 and 5 as frame 2, and byte 6 is left
      // over for left[3].
      if (i < last && i % 2 == 1) {
        right[i / 2] = Convert8(bytes[0]);
        ++i;
      }
      for (; i + 1 < last; i += 2) {
        left[i / 2] = Convert8(bytes[i - first]);
        right[i / 2] = Convert8(bytes[i + 1 - first]);
      }
      // The frame's right sample is not touched here; it belongs to the range that holds the next
      // byte.
      if (i < last) left[i / 2] = Convert8(bytes[i - first]);
      return;
    }
    case DecodingMode::Mono16:
      DecodeFrames<2>(bytes, first, last, [&](std::int64_t f, const std::uint8_t* at) {
        left[f] = right[f] = Sample16(at);
      });
      return;
    case DecodingMode::Mono32:
      DecodeFrames<4>(bytes, first, last, [&](std::int64_t f, const std::uint8_t* at) {
        left[f] = right[f] = Sample32(at);
      });
      return;
    case DecodingMode::Stereo16:
      DecodeFrames<4>(bytes, first, last, [&](std::int64_t f, const std::uint8_t* at) {
        left[f] = Sample16(at);
        right[f] = Sample16(at + 2);
      });
      return;
    case DecodingMode::Stereo32:
      DecodeFrames<8>(bytes, first, last, [&](std::int64_t f, const std::uint8_t* at) {
        left[f] = Sample32(at);
        right[f] = Sample32(at + 4);
      });
      return;
  }
}

// What FillLowest sets is what a zero byte decodes to in the 8-bit modes.
static_assert(Convert8(0) == -32768);

void DecodeZeros(DecodingMode mode, std::int64_t first, std::int64_t last, std::int16_t* left,
                 std::int16_t* right) {
  if (mode == DecodingMode::Stereo8) {
    // Left samples come from the even bytes, right samples from the odd ones.
    FillLowest(left + CeilDiv(first, 2), left + CeilDiv(last, 2));
    // Rounding down suits the odd bytes: for bytes 3 to 7 (first 3, last 8) the right channel gets
    // frames 1 to 3, while the left, rounded up, gets 2 and 3.
    FillLowest(right + first / 2, right + last / 2);
    return;
  }
  if (mode == DecodingMode::Mono8) {
    FillLowest(left + first, left + last);
    FillLowest(right + first, right + last);
    return;
  }
  const int bytesPerFrame = BytesPerFrame(mode);
  // The same rounding as in DecodeFrames, so a zero range sets exactly the frames that decoding
  // its bytes would.
  const std::int64_t firstFrame = CeilDiv(first, bytesPerFrame);
  const std::int64_t endFrame = CeilDiv(last, bytesPerFrame);
  std::fill(left + firstFrame, left + endFrame, std::int16_t{0});
  std::fill(right + firstFrame, right + endFrame, std::int16_t{0});
}

}  // namespace corvane
