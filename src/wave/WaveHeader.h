#pragma once
// The canonical 44-byte RIFF/WAVE header as read from a file: numbers little-endian and signed,
// tags four bytes of text each.

#include <array>
#include <cstdint>
#include <string>

#include "wave/WaveHeaderFields.h"

namespace corvane {

// clang-format off
struct WaveHeader {
  std::array<char, 4> ChunkID{}; std::int32_t ChunkSize = 0; std::array<char, 4> Format{};
  std::array<char, 4> Subchunk1ID{}; std::int32_t Subchunk1Size = 0;
  std::int16_t AudioFormat = 0; std::int16_t NumChannels = 0; std::int32_t SampleRate = 0;
  std::int32_t ByteRate = 0; std::int16_t BlockAlign = 0; std::int16_t BitsPerSample = 0;
  std::array<char, 4> Subchunk2ID{}; std::int32_t Subchunk2Size = 0;
};
// clang-format on

constexpr int kWaveHeaderSize = 44;

/// The header held by the first 44 bytes of a file, every field at its canonical offset.
WaveHeader ParseWaveHeader(const std::array<std::uint8_t, kWaveHeaderSize>& bytes);

/// The thirteen fields as the text boxes show them, ChunkID first: each tag byte as its
/// Windows-1252 character in UTF-8, nothing trimmed; numbers as signed decimal.
std::array<std::string, kWaveHeaderFieldCount> WaveHeaderTexts(const WaveHeader& header);

}  // namespace corvane
