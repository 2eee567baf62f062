#pragma once
// The six decoding modes that turn data bytes into the two signed 16-bit channels, and the
// sample conversions. The routines here work on ranges of data bytes so that the loader can
// decode a large read at once and still stop after any byte.

#include <cstdint>
#include <optional>

namespace corvane {

enum class DecodingMode { Mono8, Mono16, Mono32, Stereo8, Stereo16, Stereo32 };

/// The mode for a channel count and sample depth; none for any other combination.
std::optional<DecodingMode> ChooseDecodingMode(std::int16_t numChannels,
                                               std::int16_t bitsPerSample);

/// Bytes of one frame in `mode` (its channels times its bytes per sample).
int BytesPerFrame(DecodingMode mode);

/// Whether a zero data byte decodes to a zero sample (not so for 8-bit data, whose zero line
/// is 128).
bool ZeroBytesAreZeroSamples(DecodingMode mode);

/// Unsigned 8-bit sample with 128 as the zero line.
constexpr std::int16_t Convert8(std::uint8_t value) {
  return static_cast<std::int16_t>((value - 128) * 256);
}
/// Signed 32-bit sample, divided by 65536 truncating toward zero (always fits).
constexpr std::int16_t Convert32(std::int32_t value) {
  return static_cast<std::int16_t>(value / 65536);
}

/// Decodes data bytes `first` to `last` - 1 as if each were taken in turn: data byte i
/// writes frame i / BytesPerFrame when i starts a frame (stereo 8-bit: even i the left sample,
/// odd i the right one). `bytes[0]` is data byte `first`, and `bytes` runs on to data byte
/// `last` + BytesPerFrame - 2, since the frame that starts last reads the bytes after it.
/// The caller has checked that every frame written lies inside `left` and `right`.
void DecodeBytes(DecodingMode mode, const std::uint8_t* bytes, std::int64_t first,
                 std::int64_t last, std::int16_t* left, std::int16_t* right);

/// The same as DecodeBytes over bytes that are all zero (past the end of the file), without
/// looking at each byte. Long runs of 8-bit samples are mapped rather than written
/// (FillLowest), so `left` and `right` are the storage of whole arrays.
void DecodeZeros(DecodingMode mode, std::int64_t first, std::int64_t last, std::int16_t* left,
                 std::int16_t* right);

}  // namespace corvane
