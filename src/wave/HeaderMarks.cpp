/*
 * Compares the fields of a WAV header with what a canonical integer PCM file would hold, and words
 * each difference as a problem for the box that shows the field. HeaderMarks first asks whether
 * the channels and depth have a decoding mode, which decides if its texts foretell noise or
 * silence. The tests that follow are independent, so one header can give several marks. The header
 * is only read, never corrected or refused. A tooltip then joins one mark's problem with advice on
 * converting the file.
 */
#include "wave/HeaderMarks.h"

#include <cstdint>

#include "wave/WaveDecode.h"

namespace corvane {

namespace {

// Boxes of the fields that can be marked (Text1 is ChunkID).
constexpr int kChunkIdBox = 1, kFormatBox = 3, kSubchunk1IdBox = 4, kSubchunk1SizeBox = 5,
              kAudioFormatBox = 6, kNumChannelsBox = 7, kByteRateBox = 9, kBlockAlignBox = 10,
              kBitsPerSampleBox = 11, kSubchunk2IdBox = 12;

// The tag has no terminating NUL, so its length is given and all four bytes count: "fmt " matches
// only with its trailing space.
bool TagIs(const std::array<char, 4>& tag, std::string_view expected) {
  return std::string_view(tag.data(), tag.size()) == expected;
}

/// A tag as the box shows it, quoted, with control bytes written out so that a line stays one
/// line and a NUL shows.
std::string Quoted(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (char c : text) {
    // Plain char may be signed: without the cast a byte such as 0xE9 would be negative, pass for a
    // control byte and index kHex out of range. As unsigned it is copied unchanged, while 0x0A
    // becomes \x0A.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xF];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

// The marks come in ascending box order, at most one for a box, and the result is empty when no
// test finds a difference.
std::vector<HeaderMark> HeaderMarks(const WaveHeader& header) {
  const std::array<std::string, kWaveHeaderFieldCount> texts = WaveHeaderTexts(header);
  // Boxes count from 1 and the arrays from 0, hence the minus one here and in the caption lookup
  // below.
  const auto text = [&texts](int box) { return texts[static_cast<std::size_t>(box - 1)]; };
  // Whether the samples are decoded at all: with no decoding mode the file plays as silence,
  // whatever else is wrong with it.
  const bool decoded = ChooseDecodingMode(header.NumChannels, header.BitsPerSample).has_value();
  const std::string heard = decoded ? "si sentirà rumore" : "si sentirà silenzio";
  std::vector<HeaderMark> marks;
  const auto mark = [&](int box, std::string problem) {
    marks.push_back({box, std::string(kWaveHeaderCaptions[static_cast<std::size_t>(box - 1)]) +
                              " " + std::move(problem)});
  };

  if (!TagIs(header.ChunkID, "RIFF"))
    mark(kChunkIdBox,
         Quoted(text(kChunkIdBox)) +
             " invece di \"RIFF\": non è un file WAV, ma è letto come se lo fosse: " + heard);
  if (!TagIs(header.Format, "WAVE"))
    mark(kFormatBox,
         Quoted(text(kFormatBox)) +
             " invece di \"WAVE\": non è un file WAV, ma è letto come se lo fosse: " + heard);
  if (!TagIs(header.Subchunk1ID, "fmt "))
    mark(kSubchunk1IdBox, Quoted(text(kSubchunk1IdBox)) +
                              " invece di \"fmt \": il formato non sta dove il programma lo legge");
  if (header.Subchunk1Size != 16)
    mark(kSubchunk1SizeBox,
         text(kSubchunk1SizeBox) +
             " invece di 16: il blocco \"fmt \" non ha la lunghezza canonica, e Subchunk2ID, "
             "Subchunk2Size e i campioni sono letti fuori posto");
  // AudioFormat plays no part in choosing the decoding mode, so a floating-point file with a
  // supported depth and channel count still counts as decoded, its bits taken for integers.
  if (header.AudioFormat != 1) {
    std::string what;
    if (header.AudioFormat == 3) what = " (virgola mobile)";
    // The tag 0xFFFE reads as -2 in a signed 16-bit field.
    if (header.AudioFormat == -2) what = " (WAVE_FORMAT_EXTENSIBLE)";
    mark(kAudioFormatBox, text(kAudioFormatBox) + what + " invece di 1 (PCM intero): " +
                              (decoded ? "letto come PCM intero: si sentirà rumore"
                                       : "non decodificato: si sentirà silenzio"));
  }
  if (header.NumChannels != 1 && header.NumChannels != 2)
    mark(kNumChannelsBox,
         text(kNumChannelsBox) + ": il programma legge 1 o 2 canali: si sentirà silenzio");

  // What a canonical PCM header derives from the channels and the depth; only where both are
  // positive, whole bytes.
  const bool sizeKnown =
      header.NumChannels > 0 && header.BitsPerSample > 0 && header.BitsPerSample % 8 == 0;
  // Stereo at 24 bits gives 2 × 3 = 6. That depth gets its own mark below, yet its derived fields
  // can still be checked; 12 bits leaves sizeKnown false, and both derived checks are skipped.
  const std::int64_t blockAlign =
      sizeKnown ? std::int64_t{header.NumChannels} * (header.BitsPerSample / 8) : 0;
  // Widened before multiplying, so that a huge SampleRate cannot overflow. 44100 Hz with a block
  // of 4 gives 176400.
  const std::int64_t byteRate = std::int64_t{header.SampleRate} * blockAlign;
  if (sizeKnown && header.ByteRate != byteRate)
    mark(kByteRateBox, text(kByteRateBox) + " invece di " + std::to_string(byteRate) +
                           " (SampleRate × NumChannels × BitsPerSample / 8): il programma non "
                           "lo usa, ma l'intestazione non è quella di un PCM canonico");
  if (sizeKnown && header.BlockAlign != blockAlign)
    mark(kBlockAlignBox,
         text(kBlockAlignBox) + " invece di " + std::to_string(blockAlign) +
             " (NumChannels × BitsPerSample / 8): FrameCount, e con esso la lunghezza del "
             "giro, viene da questo valore, i campioni no");
  if (header.BitsPerSample != 8 && header.BitsPerSample != 16 && header.BitsPerSample != 32)
    mark(kBitsPerSampleBox,
         text(kBitsPerSampleBox) + ": il programma legge 8, 16 o 32 bit: si sentirà silenzio");
  if (!TagIs(header.Subchunk2ID, "data"))
    mark(kSubchunk2IdBox,
         Quoted(text(kSubchunk2IdBox)) +
             " invece di \"data\": qui non iniziano i campioni; Subchunk2Size è la lunghezza di "
             "questo blocco, i cui byte sono suonati come campioni: " +
             (decoded ? "si sentiranno clic o rumore" : "si sentirà silenzio"));
  return marks;
}

std::string HeaderMarkToolTip(const HeaderMark& mark) {
  return mark.problem + ".\nPer convertire il file in uno che Corvane legge come si deve:\n" +
         std::string(kConversionCommand);
}

}  // namespace corvane

namespace corvane {

// An empty hint, as DecodedOpenHint gives when no decoder can read the file, falls back to the
// text with the conversion command. The problem carries no final full stop, so both overloads add
// it.
std::string HeaderMarkToolTip(const HeaderMark& mark, const std::string& hint) {
  return hint.empty() ? HeaderMarkToolTip(mark) : mark.problem + ".\n" + hint;
}

}  // namespace corvane
