#pragma once
// The header reader's inverse: the 44 bytes of a canonical WAV header, for the files the
// program writes.

#include <array>
#include <cstdint>

#include "wave/WaveHeader.h"

namespace corvane {

/// Every field of `header` at its canonical offset, numbers little-endian: ParseWaveHeader
/// gives `header` back.
std::array<std::uint8_t, kWaveHeaderSize> EncodeWaveHeader(const WaveHeader& header);

/// The header of integer PCM data of `dataBytes` bytes: a RIFF/WAVE file whose only chunks are
/// a 16-byte "fmt " and "data". Sizes past 2 GiB keep their bits in the signed fields, as a file
/// holds them.
WaveHeader PcmWaveHeader(std::int16_t numChannels, std::int32_t sampleRate,
                         std::int16_t bitsPerSample, std::uint32_t dataBytes);

}  // namespace corvane
