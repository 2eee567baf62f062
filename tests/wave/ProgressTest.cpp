// Progress and the event pump: the texts, what a pump finds when it runs in the middle of a
// load, and a second load started from a pump.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "WaveTestSupport.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"
#include "support/WaveFixture.h"
#include "wave/WaveLoader.h"
#include "wave/WaveProgress.h"

namespace corvane::testing {
namespace {

std::vector<std::string> StatusCalls(const RecordingToolkit& toolkit) {
  std::vector<std::string> texts;
  for (const std::string& call : toolkit.calls)
    if (call.rfind("status:", 0) == 0) texts.push_back(call.substr(7));
  return texts;
}

TEST(Progress, PercentDividesFirstInDoublePrecision) {
  EXPECT_EQ(ProgressText(ProgressPercent(0, 100)), "0%");
  EXPECT_EQ(ProgressText(ProgressPercent(29, 100)), "28%");
  EXPECT_EQ(ProgressText(ProgressPercent(57, 100)), "56%");
  EXPECT_EQ(ProgressText(ProgressPercent(58, 100)), "57%");
  EXPECT_EQ(ProgressText(ProgressPercent(99, 100)), "99%");
  EXPECT_EQ(ProgressText(ProgressPercent(INT_MAX - 1, INT_MAX)), "99%");
}

TEST(Progress, NextChangeIsTheFirstByteWithAnotherText) {
  for (const std::int64_t count : {1, 2, 3, 7, 100, 101, 999, 4099, 65537}) {
    std::int64_t expectedNext = count;
    for (std::int64_t i = count - 1; i >= 0; --i) {
      ASSERT_EQ(NextProgressChange(i, count), expectedNext) << i << " of " << count;
      if (i > 0 && ModelProgress(i - 1, count) != ModelProgress(i, count)) expectedNext = i;
    }
  }
  // Large counts, where the estimate relies on the rounding being off by a byte at most.
  for (const std::int64_t count :
       {std::int64_t{INT_MAX}, std::int64_t{1} << 30, std::int64_t{99999999}}) {
    for (std::int64_t i = 0; i < count;) {
      const std::int64_t next = NextProgressChange(i, count);
      ASSERT_GT(next, i);
      ASSERT_EQ(ModelProgress(next - 1, count), ModelProgress(i, count));
      if (next < count) {
        ASSERT_NE(ModelProgress(next, count), ModelProgress(i, count));
      }
      i = next;
    }
  }
}

TEST(Progress, HundredBytesShowEachNewTextThenLoaded) {
  ToolkitScope scope;
  TempDir dir;
  WaveSpec spec;
  spec.numChannels = 1;
  spec.bitsPerSample = 8;
  spec.data = PatternBytes(100);
  std::vector<std::string> seen;  // the status at every pump, by the number of bytes done
  scope.toolkit().onPump = [&] {
    const auto& raw = Player().RawBytes;
    const auto done = std::find(raw.begin(), raw.end(), 0) - raw.begin();
    seen.push_back(std::to_string(done) + ":" + scope.toolkit().status);
  };
  LoadIntoPlayer(dir.Write("hundred.wav", spec));

  std::vector<std::string> expected;
  for (int i = 0; i < 100; ++i)
    if (expected.empty() || expected.back() != ModelProgress(i, 100))
      expected.push_back(ModelProgress(i, 100));
  expected.push_back("File caricato");
  const std::vector<std::string> texts = StatusCalls(scope.toolkit());
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(texts.front(), "0%");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "28%"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "29%"), 0) << "byte 29 shows 28%";
  EXPECT_EQ(texts[texts.size() - 2], "99%");
  // Every change of the text is followed by a pump that sees the byte that changed it.
  for (int i = 0; i < 100; ++i) {
    if (i > 0 && ModelProgress(i - 1, 100) == ModelProgress(i, 100)) continue;
    const std::string atByte = std::to_string(i + 1) + ":" + ModelProgress(i, 100);
    EXPECT_NE(std::find(seen.begin(), seen.end(), atByte), seen.end()) << atByte;
  }
}

struct PumpCase {
  const char* name;
  std::int16_t channels, bits;
};

// Names the case in test listings rather than dumping its bytes.
void PrintTo(const PumpCase& c, std::ostream* os) { *os << c.name; }

class PumpSeesState : public ::testing::TestWithParam<PumpCase> {};

// A load of just over one read's worth, with text changes at bytes of every parity: whenever
// the window is pumped while decoding, RawBytes, both arrays and the status stand exactly as
// decoding one data byte at a time (ModelDecode) leaves them after the last byte done.
TEST_P(PumpSeesState, AfterTheLastByteDone) {
  const PumpCase& c = GetParam();
  ToolkitScope scope;
  TempDir dir;
  constexpr std::int64_t kCount = (1 << 20) + 1001;
  WaveSpec spec;
  spec.numChannels = c.channels;
  spec.bitsPerSample = c.bits;
  spec.data = PatternBytes(kCount + 7);
  spec.trailer.assign(spec.data.end() - 7, spec.data.end());
  spec.data.resize(kCount);
  std::vector<std::uint8_t> fromData = spec.data;
  fromData.insert(fromData.end(), spec.trailer.begin(), spec.trailer.end());
  const std::int64_t perFrame = c.channels * c.bits / 8;
  const std::int64_t frames = kCount / perFrame;
  const auto arraySize = static_cast<std::size_t>(frames + frames % 512);
  const Channels model = ModelDecode(c.channels, c.bits, fromData, kCount, arraySize);

  int pumps = 0;
  const auto zeros = [](const auto& values) {
    return std::all_of(values.begin(), values.end(), [](auto v) { return v == 0; });
  };
  scope.toolkit().onPump = [&] {
    ++pumps;
    const PlayerState& p = Player();
    if (scope.toolkit().status.empty()) {  // while the arrays are sized: nothing decoded yet
      ASSERT_TRUE(zeros(p.RawBytes) && zeros(p.LeftSamples) && zeros(p.RightSamples));
      return;
    }
    const auto done = std::find(p.RawBytes.begin(), p.RawBytes.end(), 0) - p.RawBytes.begin();
    ASSERT_GT(done, 0);
    ASSERT_TRUE(std::equal(p.RawBytes.begin(), p.RawBytes.begin() + done, spec.data.begin()));
    ASSERT_TRUE(std::all_of(p.RawBytes.begin() + done, p.RawBytes.end(),
                            [](std::uint8_t b) { return b == 0; }));
    ASSERT_EQ(scope.toolkit().status, ModelProgress(done - 1, kCount)) << done;
    const auto check = [&](const std::vector<std::int16_t>& actual,
                           const std::vector<std::int16_t>& expected, std::int64_t written) {
      ASSERT_EQ(actual.size(), expected.size());
      ASSERT_EQ(std::memcmp(actual.data(), expected.data(), 2 * static_cast<std::size_t>(written)),
                0)
          << "after byte " << done - 1;
      ASSERT_TRUE(std::all_of(actual.begin() + written, actual.end(),
                              [](std::int16_t s) { return s == 0; }))
          << "after byte " << done - 1;
    };
    check(p.LeftSamples, model.left, LeftFramesDone(c.channels, c.bits, done));
    check(p.RightSamples, model.right, RightFramesDone(c.channels, c.bits, done));
  };
  LoadIntoPlayer(dir.Write("long.wav", spec));

  EXPECT_GE(pumps, 100);
  EXPECT_EQ(scope.toolkit().status, "File caricato");
  EXPECT_EQ(Player().LeftSamples, model.left);
  EXPECT_EQ(Player().RightSamples, model.right);
  EXPECT_EQ(Player().RawBytes, spec.data);
}

INSTANTIATE_TEST_SUITE_P(Modes, PumpSeesState,
                         ::testing::Values(PumpCase{"Mono8", 1, 8}, PumpCase{"Stereo8", 2, 8},
                                           PumpCase{"Mono16", 1, 16}, PumpCase{"Stereo16", 2, 16},
                                           PumpCase{"Mono32", 1, 32}, PumpCase{"Stereo32", 2, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two files for a second Open started from the pump of the first load.
struct TwoFiles {
  TempDir dir;
  WaveSpec first, second;
  std::string firstPath, secondPath;
  TwoFiles() {
    first.numChannels = 1;
    first.bitsPerSample = 8;
    first.data = PatternBytes(5000);
    second.data = Bytes16(std::vector<std::int16_t>(200, 77));  // 100 stereo frames
    firstPath = dir.Write("first.wav", first);
    secondPath = dir.Write("second.wav", second);
  }
};

TEST(SecondOpen, NewerLoadWinsAndTheOlderEndsSilently) {
  ToolkitScope scope;
  TwoFiles files;
  auto& toolkit = scope.toolkit();
  toolkit.dialogAnswers = {files.firstPath, files.secondPath};
  std::size_t callsAtNestedEnd = 0;
  toolkit.onPump = [&] {
    if (toolkit.pumps != 3) return;
    OpenCommand();
    callsAtNestedEnd = toolkit.calls.size();
  };
  OpenCommand();

  const PlayerState& p = Player();
  EXPECT_EQ(toolkit.calls.size(), callsAtNestedEnd) << "the older load wrote after the newer";
  EXPECT_EQ(toolkit.status, "File caricato");
  EXPECT_TRUE(toolkit.messageBoxes.empty());
  EXPECT_EQ(toolkit.boxes[7], "2");
  EXPECT_EQ(p.Header.NumChannels, 2);
  EXPECT_EQ(p.DataByteCount, 400);
  EXPECT_EQ(p.FrameCount, 100);
  EXPECT_EQ(p.RawBytes, files.second.data);
  std::vector<std::int16_t> expected(613);
  std::fill(expected.begin(), expected.begin() + 100, 77);
  EXPECT_EQ(p.LeftSamples, expected);
  EXPECT_EQ(p.RightSamples, expected);
}

// The arrays of a large declaration are sized in steps with the window pumped between them; a
// newer load started from such a pump takes over the arrays the older one was sizing.
TEST(SecondOpen, NewerLoadStartedWhileTheArraysAreSizedWins) {
  ToolkitScope scope;
  TwoFiles files;
  files.first.dataSize = 256 << 20;  // sizing 1.25 GiB takes far longer than a pump's interval
  files.firstPath = files.dir.Write("first-large.wav", files.first);
  auto& toolkit = scope.toolkit();
  toolkit.dialogAnswers = {files.firstPath, files.secondPath};
  std::size_t callsAtNestedEnd = 0;
  toolkit.onPump = [&] {
    if (callsAtNestedEnd > 0 || !toolkit.status.empty()) return;
    OpenCommand();
    callsAtNestedEnd = toolkit.calls.size();
  };
  OpenCommand();

  const PlayerState& p = Player();
  ASSERT_GT(callsAtNestedEnd, 0u) << "no pump while the arrays were sized";
  EXPECT_EQ(toolkit.calls.size(), callsAtNestedEnd) << "the older load wrote after the newer";
  EXPECT_EQ(toolkit.status, "File caricato");
  EXPECT_EQ(p.DataByteCount, 400);
  EXPECT_EQ(p.RawBytes, files.second.data);
  std::vector<std::int16_t> expected(613);
  std::fill(expected.begin(), expected.begin() + 100, 77);
  EXPECT_EQ(p.LeftSamples, expected);
  EXPECT_EQ(p.RightSamples, expected);
}

TEST(SecondOpen, OvertakenOpenDoesNoLengthening) {
  ToolkitScope scope;
  TwoFiles files;
  auto& toolkit = scope.toolkit();
  toolkit.dialogAnswers = {files.firstPath};
  toolkit.onPump = [&] {
    if (toolkit.pumps == 2) LoadIntoPlayer(files.secondPath);
  };
  OpenCommand();
  EXPECT_EQ(Player().FrameCount, 100);
  EXPECT_EQ(Player().LeftSamples.size(), 200u) << "sized by the newer LoadWave and left so";
  EXPECT_EQ(Player().RightSamples.size(), 200u);
}

TEST(SecondOpen, NewerFailureIsTheOnlyOneReported) {
  ToolkitScope scope;
  TwoFiles files;
  auto& toolkit = scope.toolkit();
  const std::string missing = (files.dir.path() / "missing.wav").string();
  toolkit.dialogAnswers = {files.firstPath, missing};
  toolkit.onPump = [&] {
    if (toolkit.pumps == 1) OpenCommand();
  };
  OpenCommand();
  const std::string description = FileOpenFailure(missing, "File non trovato").what();
  EXPECT_EQ(toolkit.messageBoxes,
            (std::vector<std::pair<std::string, std::string>>{{description, "Errore"}}));
  EXPECT_EQ(toolkit.status, description);
  EXPECT_EQ(toolkit.calls.back(), "message:Errore:" + description);
  EXPECT_EQ(toolkit.pumps, 1);
}

}  // namespace
}  // namespace corvane::testing
