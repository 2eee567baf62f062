// The header record: what is read from the first 44 bytes and how the boxes show it.

#include <gtest/gtest.h>

#include <climits>

#include "WaveTestSupport.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "support/WaveFixture.h"
#include "wave/WaveHeader.h"

namespace corvane::testing {
namespace {

// Six 16-bit samples make 12 data bytes, and other expected numbers follow from that: 48 is 36 +
// 12, and 88200 is 22050 frames of 4 bytes each.
TEST(WaveHeader, CanonicalStereoFileShowsItsFieldsInOrderThenLoaded) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.sampleRate = 22050;
  spec.data = Bytes16({1, -2, 3, -4, 5, -6});
  LoadIntoPlayer(dir.Write("a.wav", spec));

  const std::vector<std::string> expected = {
      "box:1:RIFF", "box:2:48",    "box:3:WAVE",  "box:4:fmt ",          "box:5:16",
      "box:6:1",    "box:7:2",     "box:8:22050", "box:9:88200",         "box:10:4",
      "box:11:16",  "box:12:data", "box:13:12",   "status:File caricato"};
  const auto& calls = scope.toolkit().calls;
  // Guards the end() - 14 below, which would point before the start of the list if fewer calls
  // were recorded.
  ASSERT_GE(calls.size(), expected.size());
  // Only the last 14 calls are compared, 13 boxes and the final status, because progress texts are
  // recorded before them.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 14, calls.end()), expected);
  EXPECT_EQ(Player().Header.SampleRate, 22050);
  EXPECT_EQ(Player().Header.Subchunk2Size, 12);
  EXPECT_TRUE(scope.toolkit().messageBoxes.empty());
}

TEST(WaveHeader, NumbersAreSignedAndTagsShowEveryByteAsRead) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.data = Bytes16({7, 8});
  // Starting from a well-formed file and overwriting fields in place keeps the data size matching
  // the two samples while the tags and numbers turn odd.
  std::vector<std::uint8_t> bytes = WaveBytes(spec);
  const std::uint8_t riff[] = {'r', 'i', 'f', 'f'}, form[] = {'W', '4', 'V', '!'};
  // Bytes from 0x80 up are not ASCII, so each becomes two or three UTF-8 bytes in its box; the tab
  // passes through unchanged.
  const std::uint8_t fmt[] = {0x80, 0xE8, 0x81, 0x00}, data[] = {'d', 'a', '\t', 0xFF};
  std::copy(riff, riff + 4, bytes.begin());
  std::copy(form, form + 4, bytes.begin() + 8);
  std::copy(fmt, fmt + 4, bytes.begin() + 12);
  std::copy(data, data + 4, bytes.begin() + 36);
  // With the top bit set, an unsigned reading would show 4294967295 here and 2147483648 for
  // INT_MIN.
  Patch32(bytes, 4, -1);
  Patch32(bytes, 16, INT_MIN);
  Patch16(bytes, 20, -2);
  Patch32(bytes, 24, 0);
  Patch32(bytes, 28, -300);
  Patch16(bytes, 34, -16);  // matches no mode: the load still succeeds and shows the header
  LoadIntoPlayer(dir.Write("odd.wav", bytes));

  const auto& boxes = scope.toolkit().boxes;
  EXPECT_EQ(boxes[1], "riff");
  EXPECT_EQ(boxes[2], "-1");
  EXPECT_EQ(boxes[3], "W4V!");
  // Windows-1252: euro sign, e grave, the undefined 0x81 as its C1 control, and a NUL kept.
  EXPECT_EQ(boxes[4], std::string("\xE2\x82\xAC\xC3\xA8\xC2\x81", 7) + std::string(1, '\0'));
  EXPECT_EQ(boxes[5], "-2147483648");
  EXPECT_EQ(boxes[6], "-2");
  EXPECT_EQ(boxes[8], "0");
  EXPECT_EQ(boxes[9], "-300");
  EXPECT_EQ(boxes[11], "-16");
  EXPECT_EQ(boxes[12], "da\t\xC3\xBF");
  EXPECT_EQ(scope.toolkit().status, "File caricato");
}

TEST(WaveHeader, FileShorterThanTheHeaderReadsTheMissingBytesAsZero) {
  ToolkitScope scope;
  TempDir dir;
  LoadIntoPlayer(dir.Write("short.wav", std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 0x24, 0x01}));
  const WaveHeader& header = Player().Header;
  EXPECT_EQ(std::string(header.ChunkID.begin(), header.ChunkID.end()), "RIFF");
  // The file ends after the two low bytes of this field, so the high ones count as zero: 0x24 +
  // 0x01 * 256 = 292.
  EXPECT_EQ(header.ChunkSize, 0x124);
  EXPECT_EQ(header.Format, (std::array<char, 4>{}));
  EXPECT_EQ(header.NumChannels, 0);
  EXPECT_EQ(header.Subchunk2Size, 0);
  // With no data size the load then fails when RawBytes is sized.
  EXPECT_EQ(scope.toolkit().status,
            StandardDescription(FailureKind::IndexOutOfRange) +
                " (file \"short.wav\": Subchunk2Size 0: nessun dato da leggere)");
}

TEST(WaveHeader, ChunkBeforeTheDataIsReadAsIfTheFileWereCanonical) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.data = Bytes16({11, 22, 33, 44});
  std::vector<std::uint8_t> bytes = WaveBytes(spec);
  // Cuts just before the data tag, so the inserted chunk's tag and size land at offsets 36 and 40,
  // where Subchunk2ID and Subchunk2Size are read.
  bytes.resize(36);
  const std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 10, 0, 0, 0, 1,
                                          0,   2,   0,   3,   0,  4, 0, 5, 0};
  bytes.insert(bytes.end(), list.begin(), list.end());
  const std::vector<std::uint8_t> tail = WaveBytes(spec);
  // The real data tag now sits at offset 54, directly behind the ten payload bytes.
  bytes.insert(bytes.end(), tail.begin() + 36, tail.end());
  LoadIntoPlayer(dir.Write("list.wav", bytes));

  EXPECT_EQ(scope.toolkit().boxes[12], "LIST");
  EXPECT_EQ(scope.toolkit().boxes[13], "10");
  // Ten bytes from offset 44: two whole frames and a partial third that runs into "data".
  const PlayerState& p = Player();
  EXPECT_EQ(p.DataByteCount, 10);
  // 10 / 4 rounds down to 2, while the arrays hold 2 + 2 % 512 = 4 frames, which leaves room for
  // the partial one.
  EXPECT_EQ(p.FrameCount, 2);
  EXPECT_EQ(p.LeftSamples, (std::vector<std::int16_t>{1, 3, 5, 0}));
  // The third frame starts at data byte 8, so its right sample takes bytes 10 and 11, 'd' and 'a',
  // low byte first: 0x6164.
  EXPECT_EQ(p.RightSamples, (std::vector<std::int16_t>{2, 4, 'd' | 'a' << 8, 0}));
  EXPECT_EQ(scope.toolkit().status, "File caricato");
}

}  // namespace
}  // namespace corvane::testing
