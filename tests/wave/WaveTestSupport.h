#pragma once
// Helpers for the loader's tests: loading into the player, patching header bytes, a plain
// byte-at-a-time model of the six decoding modes (wave/WaveDecode.h) to compare the loader with.

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::testing {

/// LoadWave into the fields of Player(), as the Open command passes them.
void LoadIntoPlayer(const std::string& path);

/// Overwrites the little-endian number at `offset` of a file's bytes.
void Patch32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value);
void Patch16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int16_t value);

/// Data bytes none of which is zero, so that a test can tell a copied byte from the zeros
/// of a freshly sized array.
std::vector<std::uint8_t> PatternBytes(std::size_t count);

/// What decoding data bytes 0 to `count` - 1 writes into the channel arrays, taking one byte at
/// a time in the way each decoding mode defines it. `fromData` holds the file from offset 44 on;
/// reads past its end give zero.
struct Channels {
  std::vector<std::int16_t> left, right;
};
Channels ModelDecode(int numChannels, int bitsPerSample, const std::vector<std::uint8_t>& fromData,
                     std::int64_t count, std::size_t arraySize);

/// How many leading frames of the left and right arrays that decoding has written once
/// `bytesDone` data bytes are done.
std::int64_t LeftFramesDone(int numChannels, int bitsPerSample, std::int64_t bytesDone);
std::int64_t RightFramesDone(int numChannels, int bitsPerSample, std::int64_t bytesDone);

/// The progress text of data byte `index` of `count`, straight from its definition.
std::string ModelProgress(std::int64_t index, std::int64_t count);

}  // namespace corvane::testing
