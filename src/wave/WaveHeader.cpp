/*
 * Turns the raw bytes of a WAV header into a record, and the record into one display text per
 * field. ParseWaveHeader reads each field at a fixed offset and judges none of the values, so a
 * malformed header still yields a record. WaveHeaderTexts prints numbers in decimal and passes the
 * four-byte tags through TagText, which reads them as Windows-1252 and produces UTF-8.
 */
#include "wave/WaveHeader.h"

#include <cstddef>

#include "player/LittleEndian.h"

namespace corvane {

namespace {

using Bytes = std::array<std::uint8_t, kWaveHeaderSize>;

std::array<char, 4> Tag(const Bytes& bytes, std::size_t offset) {
  std::array<char, 4> tag{};
  for (std::size_t k = 0; k < 4; ++k) tag[k] = static_cast<char>(bytes[offset + k]);
  return tag;
}

std::int32_t Int32(const Bytes& bytes, std::size_t offset) {
  return LoadLittleEndian<std::int32_t>(bytes.data() + offset);
}

std::int16_t Int16(const Bytes& bytes, std::size_t offset) {
  return LoadLittleEndian<std::int16_t>(bytes.data() + offset);
}

// Windows-1252 code points of 0x80..0x9F. The five bytes the code page leaves undefined map to
// the C1 control of the same value, as the Windows code page conversion
// (MultiByteToWideChar) does.
constexpr std::array<char16_t, 32> kCodePoints80To9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough for a char16_t outside the surrogates, which TagText never passes. For
// example, 0x20AC becomes E2 82 AC, and 0xE9 takes the two-byte branch to C3 A9.
void AppendUtf8(std::string& text, char16_t codePoint) {
  if (codePoint < 0x80) {
    text += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | codePoint >> 6);
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | codePoint >> 12);
    text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

std::string TagText(const std::array<char, 4>& tag) {
  std::string text;
  for (char c : tag) {
    // Where char is signed, bytes from 0x80 up are negative; without this cast they would miss the
    // range test below.
    const auto byte = static_cast<unsigned char>(c);
    // Outside 0x80 to 0x9F the byte is its own code point. A zero byte is kept as a NUL character
    // inside the string.
    AppendUtf8(text, byte >= 0x80 && byte < 0xA0 ? kCodePoints80To9F[byte - 0x80] : char16_t{byte});
  }
  return text;
}

}  // namespace

WaveHeader ParseWaveHeader(const Bytes& bytes) {
  WaveHeader header;
  header.ChunkID = Tag(bytes, 0);
  // Sizes are read as signed, so four FF bytes give -1 and a declared size of 2 GiB or more comes
  // out negative.
  header.ChunkSize = Int32(bytes, 4);
  header.Format = Tag(bytes, 8);
  header.Subchunk1ID = Tag(bytes, 12);
  header.Subchunk1Size = Int32(bytes, 16);
  header.AudioFormat = Int16(bytes, 20);
  header.NumChannels = Int16(bytes, 22);
  header.SampleRate = Int32(bytes, 24);
  header.ByteRate = Int32(bytes, 28);
  header.BlockAlign = Int16(bytes, 32);
  header.BitsPerSample = Int16(bytes, 34);
  header.Subchunk2ID = Tag(bytes, 36);
  header.Subchunk2Size = Int32(bytes, 40);
  return header;
}

std::array<std::string, kWaveHeaderFieldCount> WaveHeaderTexts(const WaveHeader& header) {
  // The entries follow the order of the fields in the header, so a text is identified by its
  // position alone.
  return {TagText(header.ChunkID),
          std::to_string(header.ChunkSize),
          TagText(header.Format),
          TagText(header.Subchunk1ID),
          std::to_string(header.Subchunk1Size),
          std::to_string(header.AudioFormat),
          std::to_string(header.NumChannels),
          std::to_string(header.SampleRate),
          std::to_string(header.ByteRate),
          std::to_string(header.BlockAlign),
          std::to_string(header.BitsPerSample),
          TagText(header.Subchunk2ID),
          std::to_string(header.Subchunk2Size)};
}

}  // namespace corvane
