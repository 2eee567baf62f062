// The header writer against the reader: what one writes, the other reads back field for field.

#include <gtest/gtest.h>

#include <climits>

#include "wave/WaveHeader.h"
#include "wave/WaveHeaderWriter.h"

namespace corvane {
namespace {

TEST(WaveHeaderWriter, TheReaderGetsBackEveryFieldItWrote) {
  // Every field different from the others and from the canonical values, with the extremes of
  // each width and tag bytes of every kind, so that a field at a wrong offset or width shows.
  WaveHeader odd;
  odd.ChunkID = {'r', '\x80', '\0', '\xFF'};
  odd.ChunkSize = INT_MIN;
  odd.Format = {'W', '4', 'V', '!'};
  odd.Subchunk1ID = {'\x7F', ' ', '\x01', 'z'};
  odd.Subchunk1Size = INT_MAX;
  odd.AudioFormat = -2;
  odd.NumChannels = SHRT_MAX;
  odd.SampleRate = -1;
  odd.ByteRate = 0x01020304;
  odd.BlockAlign = SHRT_MIN;
  odd.BitsPerSample = 0x0506;
  odd.Subchunk2ID = {'d', 'a', '\t', '\xE8'};
  odd.Subchunk2Size = -300;

  const WaveHeader canonical = PcmWaveHeader(2, 44100, 16, 2048);
  // Past 2 GiB the sizes wrap into the signed fields and still read back.
  const WaveHeader large = PcmWaveHeader(1, 768000, 32, 0xFFFFFFFFu - 36);
  for (const WaveHeader& written : {odd, canonical, large}) {
    SCOPED_TRACE(written.SampleRate);
    // The texts show every byte of every field, so equal texts are equal fields.
    EXPECT_EQ(WaveHeaderTexts(ParseWaveHeader(EncodeWaveHeader(written))),
              WaveHeaderTexts(written));
  }
}

TEST(WaveHeaderWriter, ThePcmHeaderIsTheCanonicalOneAndItsSizesAgree) {
  const WaveHeader h = PcmWaveHeader(2, 22050, 16, 12288);
  EXPECT_EQ(WaveHeaderTexts(h),
            (std::array<std::string, 13>{"RIFF", "12324", "WAVE", "fmt ", "16", "1", "2", "22050",
                                         "88200", "4", "16", "data", "12288"}));
  const WaveHeader mono8 = PcmWaveHeader(1, 8000, 8, 7);
  EXPECT_EQ(mono8.BlockAlign, 1);
  EXPECT_EQ(mono8.ByteRate, 8000);
  EXPECT_EQ(mono8.ChunkSize, kWaveHeaderSize - 8 + 7);
  EXPECT_EQ(PcmWaveHeader(2, 44100, 16, 0xFFFFFFFFu - 36).ChunkSize, -1);
}

}  // namespace
}  // namespace corvane
