// The marks on the header boxes: which fields of an odd header are marked and what their notes
// say, decided from the record alone; and a load sets them with the boxes' texts and the next
// load clears them.

#include <gtest/gtest.h>

#include <functional>

#include "WaveTestSupport.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "support/WaveFixture.h"
#include "wave/HeaderMarks.h"
#include "wave/WaveHeaderWriter.h"

namespace corvane::testing {
namespace {

std::array<char, 4> Tag(const char (&text)[5]) { return {text[0], text[1], text[2], text[3]}; }

struct MarksCase {
  const char* name;
  std::function<WaveHeader()> header;
  std::vector<int> boxes;          // the marked boxes, in order
  std::vector<std::string> words;  // each box's problem contains its words (empty: not checked)
};

void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }

WaveHeader Canonical(std::int16_t channels, std::int16_t bits) {
  return PcmWaveHeader(channels, 44100, bits, 4096);
}

// What sox writes for 32-bit float: format 3 and an 18-byte "fmt " chunk, so that the data
// tag is read from the chunk's last two bytes and the "fact" chunk that follows.
WaveHeader SoxFloat() {
  WaveHeader h = Canonical(2, 32);
  h.AudioFormat = 3;
  h.Subchunk1Size = 18;
  h.Subchunk2ID = {'\0', '\0', 'f', 'a'};
  h.Subchunk2Size = 0x00047463;
  return h;
}

const std::string kNoise = "si sentirà rumore";
const std::string kSilence = "si sentirà silenzio";

class Marks : public ::testing::TestWithParam<MarksCase> {};

TEST_P(Marks, MarkTheFieldsThatDifferFromCanonicalPcm) {
  const MarksCase& c = GetParam();
  const std::vector<HeaderMark> marks = HeaderMarks(c.header());
  std::vector<int> boxes;
  for (const HeaderMark& mark : marks) boxes.push_back(mark.box);
  EXPECT_EQ(boxes, c.boxes);
  for (std::size_t k = 0; k < marks.size() && k < c.words.size(); ++k) {
    const std::string caption(kWaveHeaderCaptions[static_cast<std::size_t>(marks[k].box - 1)]);
    EXPECT_EQ(marks[k].problem.rfind(caption + " ", 0), 0u) << marks[k].problem;
    EXPECT_NE(marks[k].problem.find(c.words[k]), std::string::npos) << marks[k].problem;
    EXPECT_EQ(marks[k].problem.find('\n'), std::string::npos) << "one line a field";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, Marks,
    ::testing::Values(
        MarksCase{"Mono8", [] { return Canonical(1, 8); }, {}, {}},
        MarksCase{"Stereo16", [] { return Canonical(2, 16); }, {}, {}},
        MarksCase{"Stereo32Integer", [] { return Canonical(2, 32); }, {}, {}},
        MarksCase{"SoxFloat",
                  SoxFloat,
                  {5, 6, 12},
                  {"18 invece di 16",
                   "3 (virgola mobile) invece di 1 (PCM intero): letto come "
                   "PCM intero: " +
                       kNoise,
                   "\"\\x00\\x00fa\" invece di \"data\""}},
        MarksCase{"FfmpegList",
                  [] {
                    WaveHeader h = Canonical(2, 16);
                    h.Subchunk2ID = Tag("LIST");
                    h.Subchunk2Size = 26;
                    return h;
                  },
                  {12},
                  {"\"LIST\" invece di \"data\": qui non iniziano i campioni"}},
        MarksCase{"Pcm24IsSilent", [] { return Canonical(2, 24); }, {11}, {"24: "}},
        MarksCase{"Float64IsSilentNotNoise",
                  [] {
                    WaveHeader h = Canonical(1, 64);
                    h.AudioFormat = 3;
                    return h;
                  },
                  {6, 11},
                  {"non decodificato: " + kSilence, kSilence}},
        MarksCase{"SixChannels", [] { return Canonical(6, 16); }, {7}, {"6: " + std::string()}},
        MarksCase{"NoChannels",
                  [] {
                    WaveHeader h = Canonical(2, 16);
                    h.NumChannels = 0;
                    return h;
                  },
                  {7},
                  {kSilence}},
        MarksCase{"BlockAlignAndByteRateOff",
                  [] {
                    WaveHeader h = Canonical(2, 16);
                    h.BlockAlign = 2;
                    h.ByteRate = 1;
                    return h;
                  },
                  {9, 10},
                  {"1 invece di 176400", "2 invece di 4"}},
        MarksCase{"Extensible",
                  // What sox writes for 24 bits: the tag is read from the extension's
                  // size and valid bits (loading then fails on a 3-byte data size).
                  [] {
                    WaveHeader h = Canonical(2, 24);
                    h.AudioFormat = -2;
                    h.Subchunk1Size = 40;
                    h.Subchunk2ID = {22, 0, 24, 0};
                    h.Subchunk2Size = 3;
                    return h;
                  },
                  {5, 6, 11, 12},
                  {"40", "-2 (WAVE_FORMAT_EXTENSIBLE)", kSilence, R"("\x16\x00\x18\x00")"}},
        MarksCase{"NotRiffWave",
                  [] {
                    WaveHeader h = Canonical(1, 16);
                    h.ChunkID = Tag("RIFX");
                    h.Format = Tag("AIFF");
                    h.Subchunk1ID = Tag("FMT ");
                    return h;
                  },
                  {1, 3, 4},
                  {"\"RIFX\" invece di \"RIFF\"", "\"AIFF\" invece di \"WAVE\"",
                   "\"FMT \" invece di \"fmt \""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Marks, TheToolTipSaysTheProblemThenHowToConvert) {
  EXPECT_EQ(HeaderMarkToolTip({6, "AudioFormat 3 (virgola mobile): qualcosa"}),
            "AudioFormat 3 (virgola mobile): qualcosa.\n"
            "Per convertire il file in uno che Corvane legge come si deve:\n"
            "sox input.wav -b 16 -e signed-integer -t wavpcm output.wav");
}

std::vector<int> MarkedBoxes(const RecordingToolkit& toolkit) {
  std::vector<int> boxes;
  for (int box = 1; box <= kWaveHeaderFieldCount; ++box)
    if (!toolkit.marks[static_cast<std::size_t>(box)].empty()) boxes.push_back(box);
  return boxes;
}

TEST(Marks, ALoadSetsThemWithTheTextsAndTheNextLoadClearsThem) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec list;
  list.dataTag = "LIST";
  list.data = Bytes16({1, 2, 3, 4});
  LoadIntoPlayer(dir.Write("list.wav", list));
  RecordingToolkit& toolkit = scope.toolkit();
  EXPECT_EQ(toolkit.status, "File caricato");
  EXPECT_EQ(MarkedBoxes(toolkit), std::vector<int>{12});
  EXPECT_EQ(toolkit.marks[12], HeaderMarkToolTip(HeaderMarks(Player().Header).at(0)));

  WaveSpec good;
  good.data = Bytes16({1, 2});
  LoadIntoPlayer(dir.Write("good.wav", good));
  EXPECT_EQ(toolkit.status, "File caricato");
  EXPECT_TRUE(MarkedBoxes(toolkit).empty());

  // A failed load clears them as well: the boxes keep the last texts, but what plays is no
  // longer the file they describe.
  LoadIntoPlayer(dir.Write("list.wav", list));
  ASSERT_FALSE(MarkedBoxes(toolkit).empty());
  WaveSpec empty;
  empty.dataSize = 0;
  LoadIntoPlayer(dir.Write("empty.wav", empty));
  EXPECT_NE(toolkit.status, "File caricato");
  EXPECT_TRUE(MarkedBoxes(toolkit).empty());
}

}  // namespace
}  // namespace corvane::testing
