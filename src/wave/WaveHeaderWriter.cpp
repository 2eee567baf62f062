/*
 * Turns a WaveHeader into its 44 file bytes, and builds the header of integer PCM data from
 * channels, rate, sample width and data length. PcmWaveHeader derives the dependent fields, and
 * its result can go straight to EncodeWaveHeader, which copies fields without checking them.
 */
#include "wave/WaveHeaderWriter.h"

#include <cstring>

#include "player/LittleEndian.h"

namespace corvane {

namespace {
// A four-letter literal has five chars with its terminating zero, which is dropped here; "fmt "
// needs its trailing space to fit the parameter.
constexpr std::array<char, 4> Tag(const char (&text)[5]) {
  return {text[0], text[1], text[2], text[3]};
}
}  // namespace

// Stored field by field, so neither struct padding nor the host's byte order reaches the file.
// Each offset is the previous one plus that field's width, up to 40 + 4 = 44.
std::array<std::uint8_t, kWaveHeaderSize> EncodeWaveHeader(const WaveHeader& header) {
  std::array<std::uint8_t, kWaveHeaderSize> bytes{};
  std::uint8_t* at = bytes.data();
  std::memcpy(at + 0, header.ChunkID.data(), 4);
  StoreLittleEndian(at + 4, header.ChunkSize);
  std::memcpy(at + 8, header.Format.data(), 4);
  std::memcpy(at + 12, header.Subchunk1ID.data(), 4);
  StoreLittleEndian(at + 16, header.Subchunk1Size);
  StoreLittleEndian(at + 20, header.AudioFormat);
  StoreLittleEndian(at + 22, header.NumChannels);
  StoreLittleEndian(at + 24, header.SampleRate);
  StoreLittleEndian(at + 28, header.ByteRate);
  StoreLittleEndian(at + 32, header.BlockAlign);
  StoreLittleEndian(at + 34, header.BitsPerSample);
  std::memcpy(at + 36, header.Subchunk2ID.data(), 4);
  StoreLittleEndian(at + 40, header.Subchunk2Size);
  return bytes;
}

WaveHeader PcmWaveHeader(std::int16_t numChannels, std::int32_t sampleRate,
                         std::int16_t bitsPerSample, std::uint32_t dataBytes) {
  // Bytes per frame: 2 channels of 16 bits give 2 * 16 / 8 = 4.
  const auto blockAlign = static_cast<std::int16_t>(numChannels * bitsPerSample / 8);
  WaveHeader header;
  header.ChunkID = Tag("RIFF");
  // What follows the chunk's own 8 bytes: the rest of the header, then the data.
  header.ChunkSize = static_cast<std::int32_t>(dataBytes + (kWaveHeaderSize - 8));
  header.Format = Tag("WAVE");
  header.Subchunk1ID = Tag("fmt ");
  header.Subchunk1Size = 16;
  header.AudioFormat = 1;  // integer PCM
  header.NumChannels = numChannels;
  header.SampleRate = sampleRate;
  // Multiplied unsigned, so a large product wraps instead of being signed overflow; 22050 * 4
  // gives 88200.
  header.ByteRate = static_cast<std::int32_t>(static_cast<std::uint32_t>(sampleRate) *
                                              static_cast<std::uint32_t>(blockAlign));
  header.BlockAlign = blockAlign;
  header.BitsPerSample = bitsPerSample;
  header.Subchunk2ID = Tag("data");
  header.Subchunk2Size = static_cast<std::int32_t>(dataBytes);
  return header;
}

}  // namespace corvane
