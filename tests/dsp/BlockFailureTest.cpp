// What a failed block leaves behind: the charges at rest, everything else as it stood.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BlockFixture.h"
#include "ReferenceModel.h"
#include "dsp/BlockProcessor.h"
#include "player/Failure.h"
#include "scope/Scope.h"

namespace corvane {
namespace {

using testing::FillSlots;
using testing::LoadChannels;
using testing::Noise;
using testing::RecordingToolkit;
using testing::SetSliders;
using testing::Slot;
using testing::ToolkitScope;

constexpr std::int16_t kOld = 0x7777;  // a slot value no block below writes

/// Draw line fails once `budget` lines have been drawn.
class FailingLineToolkit : public RecordingToolkit {
 public:
  std::size_t budget = 0;
  void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override {
    if (lines.size() == budget) throw Failure(FailureKind::Toolkit);
    RecordingToolkit::DrawLine(x1, y1, x2, y2, colour);
  }
};

bool SlotsUntouched() {
  for (const auto& slot : Ring().SlotSamples)
    for (std::int16_t value : slot)
      if (value != kOld) return false;
  return true;
}

/// A playing setup: sliders at their start, a 3000-frame file, charges away from rest, the
/// slots holding old content.
void StartPlaying(RecordingToolkit& toolkit) {
  SetSliders(toolkit, 50, 0, 0);
  LoadChannels(Noise(3000 + 513, 11), Noise(3000 + 513, 12), 3000, 44100);
  Player().LeftCharge = 100.0f;
  Player().RightCharge = -100.0f;
  FillSlots(kOld);
}

TEST(ProcessBlockFailure, OneBadFieldEndsTheBlockBeforeItsFirstFrameIsStored) {
  // Each spoils one thing of a playing setup at 8000 Hz; what the block stored before it
  // failed stays, the charges go back to rest, and no frame reaches a slot or the position.
  const struct {
    const char* name;
    void (*spoil)(RecordingToolkit&);
    float samplePeriod;    // 0.25 where the block failed before storing it
    float leftCapVoltage;  // what the first frame's first step stored, 0 where it did not run
    bool scopeCleared;
  } cases[] = {
      {"a sample rate of zero", [](RecordingToolkit&) { Player().Header.SampleRate = 0; }, 0.25f,
       0.0f, false},
      {"a failing clear", [](RecordingToolkit& t) { t.failingOps.insert("clear"); },
       0.0001250000059371814f, 0.0f, false},
      // The mappings never ran: the step before the division is stored (charge 100 over 0.5).
      {"a resistance of zero", [](RecordingToolkit&) { Player().Resistance = 0.0f; },
       0.0001250000059371814f, 200.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolkitScope scope;
    RecordingToolkit& toolkit = scope.toolkit();
    StartPlaying(toolkit);
    Player().Header.SampleRate = 8000;
    Player().FramePos = 700;
    Player().SamplePeriod = 0.25f;
    toolkit.lines.push_back({1, 2, 3, 4, kScopeRed});  // the previous block's picture
    c.spoil(toolkit);

    ProcessBlock(0);
    EXPECT_EQ(Player().LeftCharge, 0.0f);
    EXPECT_EQ(Player().RightCharge, 0.0f);
    EXPECT_EQ(Player().SamplePeriod, c.samplePeriod);
    EXPECT_EQ(Player().LeftCapVoltage, c.leftCapVoltage);
    EXPECT_EQ(Player().FramePos, 700);
    EXPECT_TRUE(SlotsUntouched());
    EXPECT_EQ(toolkit.calls,
              c.scopeCleared ? std::vector<std::string>{"clear"} : std::vector<std::string>{});
    EXPECT_EQ(toolkit.lines.size(), c.scopeCleared ? 0u : 1u);
  }
}

TEST(ProcessBlockFailure, AFramePosOutsideTheArraysFailsEveryBlockAtItsFirstFrame) {
  const struct {
    const char* name;
    std::size_t leftSize, rightSize;
    std::int32_t framePos;
  } cases[] = {{"past a shorter file", 1513, 1513, 2000},
               {"one past the end", 1513, 1513, 1513},
               {"negative", 1513, 1513, -1},
               {"right channel shorter", 1513, 1000, 1000},
               {"no file", 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolkitScope scope;
    RecordingToolkit& toolkit = scope.toolkit();
    StartPlaying(toolkit);
    Player().LeftSamples.resize(c.leftSize);
    Player().RightSamples.resize(c.rightSize);
    Player().FramePos = c.framePos;
    for (std::int32_t block = 0; block < 2; ++block) {
      Player().LeftCharge = 1.0f;
      ProcessBlock(block);
      EXPECT_EQ(Player().LeftCharge, 0.0f);
      EXPECT_EQ(Player().RightCharge, 0.0f);
      EXPECT_EQ(Player().FramePos, c.framePos);
    }
    EXPECT_TRUE(SlotsUntouched());
    EXPECT_EQ(toolkit.calls, (std::vector<std::string>{"clear", "clear"}));
    EXPECT_TRUE(toolkit.lines.empty());
  }
}

TEST(ProcessBlockFailure, ASlotIndexOutsideTheRingFailsAtTheFirstLeftStore) {
  for (std::int32_t slotIndex : {4, -1, 1 << 30}) {
    SCOPED_TRACE(slotIndex);
    ToolkitScope scope;
    RecordingToolkit& toolkit = scope.toolkit();
    StartPlaying(toolkit);
    Player().FramePos = 10;
    Player().LeftCharge = 0.25f;
    Player().RightCharge = 0.25f;
    const std::int16_t xR = Player().RightSamples[10];

    ProcessBlock(slotIndex);
    // Both channels' first frame ran before the store was refused.
    EXPECT_EQ(Player().RightCapVoltage, 0.5f);
    EXPECT_EQ(static_cast<double>(Player().RightHighBand), xR - 0.5);
    EXPECT_EQ(Player().LeftCharge, 0.0f);
    EXPECT_EQ(Player().RightCharge, 0.0f);
    EXPECT_EQ(Player().FramePos, 10);
    EXPECT_TRUE(SlotsUntouched());
    EXPECT_EQ(toolkit.calls, std::vector<std::string>{"clear"});
    EXPECT_TRUE(toolkit.lines.empty());
  }
}

TEST(ProcessBlockFailure, AnOutputOverflowEndsTheBlockAtThatFrame) {
  // Frame 9 of the block overflows on the left (nothing of it is stored) or on the right (its
  // left value is stored).
  for (bool onTheRight : {false, true}) {
    SCOPED_TRACE(onTheRight ? "right" : "left");
    ToolkitScope scope;
    RecordingToolkit& toolkit = scope.toolkit();
    StartPlaying(toolkit);
    Player().LowGain = 0.0f;
    Player().HighGain = 2.0f;
    std::fill(Player().LeftSamples.begin(), Player().LeftSamples.end(), 0);
    std::fill(Player().RightSamples.begin(), Player().RightSamples.end(), 0);
    Player().LeftCharge = Player().RightCharge = 0.0f;
    Player().FramePos = 100;
    (onTheRight ? Player().RightSamples : Player().LeftSamples)[109] = 20000;

    ProcessBlock(1);
    EXPECT_EQ(Player().FramePos, 109);
    EXPECT_EQ(Player().LeftCharge, 0.0f);
    EXPECT_EQ(Player().RightCharge, 0.0f);
    const std::size_t written = onTheRight ? 19 : 18;
    for (std::size_t n = 0; n < 1024; ++n)
      ASSERT_EQ(Slot(1)[n], n < written ? 0 : kOld) << "value " << n;
    // Frames 0 to 8 are on the scope, and the last points are frame 8's.
    EXPECT_EQ(toolkit.lines.size(), 36u);
    EXPECT_EQ(Player().LastLeftInY, 32767);
    EXPECT_EQ(Player().LastRightOutY, 98301);
  }
}

TEST(ProcessBlockFailure, AFailedLineKeepsTheFramesValuesAndThePreviousFramesPoints) {
  // Budget 0: the very first segment fails; 22: the third segment of frame 5.
  for (std::size_t budget : {std::size_t{0}, std::size_t{22}}) {
    SCOPED_TRACE(budget);
    ToolkitScope scope;
    FailingLineToolkit toolkit;
    toolkit.budget = budget;
    SetToolkit(&toolkit);
    StartPlaying(toolkit);
    Player().LastLeftInY = 1;
    Player().LastRightInY = 2;
    Player().LastLeftOutY = 3;
    Player().LastRightOutY = 4;

    ProcessBlock(2);
    const std::size_t failedFrame = budget / 4;
    EXPECT_EQ(Player().FramePos, static_cast<std::int32_t>(failedFrame));
    EXPECT_EQ(Player().LeftCharge, 0.0f);
    EXPECT_EQ(toolkit.lines.size(), budget);
    // Both values of the failed frame were stored before it was drawn.
    for (std::size_t n = 0; n < 1024; ++n)
      ASSERT_EQ(Slot(2)[n] != kOld, n < 2 * failedFrame + 2) << "value " << n;
    if (failedFrame == 0) {
      EXPECT_EQ(Player().LastLeftInY, 1);
      EXPECT_EQ(Player().LastRightInY, 2);
      EXPECT_EQ(Player().LastLeftOutY, 3);
      EXPECT_EQ(Player().LastRightOutY, 4);
    } else {
      const std::size_t previous = failedFrame - 1;
      EXPECT_EQ(Player().LastLeftInY, 32767 - Player().LeftSamples[previous]);
      EXPECT_EQ(Player().LastRightInY, 98301 - Player().RightSamples[previous]);
      EXPECT_EQ(Player().LastLeftOutY, 32767 - Slot(2)[2 * previous]);
      EXPECT_EQ(Player().LastRightOutY, 98301 - Slot(2)[2 * previous + 1]);
    }
    SetToolkit(nullptr);
  }
}

TEST(ProcessBlockFailure, AFrameCountOfZeroFailsOnlyAtTheWrap) {
  ToolkitScope scope;
  RecordingToolkit& toolkit = scope.toolkit();
  StartPlaying(toolkit);
  Player().FrameCount = 0;
  Player().FramePos = 3;
  ProcessBlock(0);
  EXPECT_EQ(Player().FramePos, 515);  // every frame completed, the position not wrapped
  EXPECT_EQ(Player().LeftCharge, 0.0f);
  EXPECT_EQ(Player().RightCharge, 0.0f);
  for (std::int16_t value : Slot(0)) ASSERT_NE(value, kOld);
  EXPECT_EQ(toolkit.lines.size(), 2048u);
  EXPECT_EQ(Player().LastLeftInY, 32767 - Player().LeftSamples[514]);
}

TEST(ProcessBlockFailure, ADivergingSettingFailsAgainAndRestartsFromRest) {
  ToolkitScope scope;
  RecordingToolkit& toolkit = scope.toolkit();
  SetSliders(toolkit, 100, 0, 0);  // Resistance 1/15000 at 8000 Hz: SampleRate * R < 1
  const std::size_t size = 8000 + 513;
  LoadChannels(std::vector<std::int16_t>(size, 1000), std::vector<std::int16_t>(size, -700), 8000,
               8000);
  FillSlots(kOld);
  const testing::ModelSettings settings{Player().Resistance, Player().LowGain, Player().HighGain,
                                        8000};

  std::int32_t start = 0;
  for (std::int32_t block = 0; block < 3; ++block) {
    SCOPED_TRACE(block);
    const testing::ModelBlock model = testing::RunModelBlock(
        Player().LeftSamples, Player().RightSamples, start, settings, 0.0f, 0.0f);
    ASSERT_LT(model.completed, 512) << "the setting should diverge within a block";
    ProcessBlock(block);
    EXPECT_EQ(Player().FramePos, start + model.completed);
    EXPECT_EQ(Player().LeftCharge, 0.0f);
    EXPECT_EQ(Player().RightCharge, 0.0f);
    const auto values = static_cast<std::size_t>(2 * model.completed);
    for (std::size_t n = 0; n < values; ++n)
      ASSERT_EQ(Slot(static_cast<std::size_t>(block))[n], model.slot[n]) << "value " << n;
    start = Player().FramePos;
  }
  EXPECT_GT(start, 0);
}

}  // namespace
}  // namespace corvane
