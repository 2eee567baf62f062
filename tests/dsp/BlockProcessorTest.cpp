/*
 * Checks the rounding of filter output to 16-bit samples, then whole 512-frame blocks of the
 * two-channel filter, from the player's sample arrays to a ring slot and the scope's lines. A
 * block test sets the sliders, loads the channels and calls ProcessBlock, which takes its
 * settings, position and charges from the shared player record and leaves the new position and
 * charges there. Consecutive calls within one ToolkitScope therefore continue the same playback.
 * Expected values are worked by hand, taken from the input where the filter is an identity, or
 * computed by a separate model.
 */
#include "dsp/BlockProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "BlockFixture.h"
#include "ReferenceModel.h"
#include "player/Failure.h"
#include "scope/Scope.h"

namespace corvane {
namespace {

using testing::FillSlots;
using testing::LoadChannels;
using testing::Noise;
using testing::SetSliders;
using testing::Slot;
using testing::ToolkitScope;

TEST(ToSample16, RoundsToNearestWithTiesToEvenAndNeverClips) {
  // 2.5 goes to 2 but 3.5 to 4, so neither truncation nor rounding halves away from zero would
  // pass.
  const struct {
    double y;
    std::int16_t sample;
  } cases[] = {{2.5, 2},           {3.5, 4},           {-2.5, -2},      {-3.5, -4},
               {0.49999999, 0},    {-0.5, 0},          {1.5000001, 2},  {32767.4999, 32767},
               {-32768.5, -32768}, {-32767.5, -32768}, {32766.5, 32766}};
  for (const auto& c : cases) EXPECT_EQ(ToSample16(c.y), c.sample) << c.y;

  // The range applies to the rounded value, which makes its edges uneven: 32767.5 ties to the even
  // 32768 and fails, while -32768.5 ties to -32768 and passes. -32768.50001 is already nearer to
  // -32769. Infinity and NaN must end in the same kind of failure.
  for (double y :
       {32767.5, 32768.0, -32768.50001, -40000.0, 1e300, std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    try {
      ToSample16(y);
      ADD_FAILURE() << y << " gave no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Kind(), FailureKind::Overflow) << y;
    }
  }
}

TEST(ProcessBlock, SamplePeriodIsTheNearestFloatOfTheReciprocal) {
  const struct {
    std::int32_t rate;
    double period;
  } cases[] = {{44100, 2.2675736545352265e-05},
               {22050, 4.535147309070453e-05},
               {8000, 0.0001250000059371814}};
  for (const auto& c : cases) {
    ToolkitScope scope;
    SetSliders(scope.toolkit(), 50, 0, 0);
    LoadChannels(std::vector<std::int16_t>(1024), std::vector<std::int16_t>(1024), 1024, c.rate);
    ProcessBlock(0);
    // Widening to double is exact, so this pins the stored float itself: at 8000 Hz it is
    // 0.0001250000059371814, not 0.000125.
    EXPECT_EQ(static_cast<double>(Player().SamplePeriod), c.period) << c.rate;
  }
}

// A frame's low band is the charge over 0.5 as it stood before that frame, so frame 0 gives 0. The
// frame then adds (input - voltage) / Resistance * SamplePeriod to the charge. With Resistance
// 51/15000 = 0.0034 at 44100 Hz, frame 0 adds about 66.69 and frame 1 reads 133.39, stored as 133;
// frame 1 adds about 65.80 and frame 2 reads 265.
TEST(ProcessBlock, ConstantInputChargesTheCapacitorStepByStep) {
  ToolkitScope scope;
  SetSliders(scope.toolkit(), 50, 0, 100);  // LowGain 1.0, HighGain 0.0: the low band alone
  LoadChannels(std::vector<std::int16_t>(1024, 10000), std::vector<std::int16_t>(1024, -10000),
               1024, 44100);
  ProcessBlock(0);
  const std::int16_t expected[] = {0, 133, 265, 395, 523, 649};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Slot(0)[2 * i], expected[i]) << "frame " << i;
    // The mirrored input must give a mirrored output, which fails if the two channels share a
    // charge.
    EXPECT_EQ(Slot(0)[2 * i + 1], -expected[i]) << "frame " << i;
  }
  // The charge keeps rising towards the input over the whole block.
  EXPECT_GT(Slot(0)[1022], Slot(0)[10]);
  // Each frame closes about 1.33 per cent of the remaining gap, so the voltage approaches 10000
  // without reaching it; frame 511 is still about 10 short.
  EXPECT_LT(Slot(0)[1022], 10000);
}

// With no charge the low band is 0 and the high band is the whole input, so the outputs are 0.5 *
// 5 = 2.5 and 0.5 * 3 = 1.5. Both are ties and go to the even 2.
TEST(ProcessBlock, AtRestTheFirstFrameIsTheHighGainTimesTheInput) {
  ToolkitScope scope;
  SetSliders(scope.toolkit(), 50, 50, 50);  // both gains 0.5
  std::vector<std::int16_t> left(1024), right(1024);
  left[0] = 5;
  right[0] = 3;
  LoadChannels(left, right, 1024, 44100);
  ProcessBlock(2);
  EXPECT_EQ(Slot(2)[0], 2);  // 2.5
  EXPECT_EQ(Slot(2)[1], 2);  // 1.5
}

// The high band is the input minus the capacitor voltage, so at equal gains of 1 the voltage
// cancels out of the sum. That needs a charge that stays bounded, which means SampleRate *
// Resistance above 1: slider 99 at 8000 Hz gives 8000 * 2/15000, about 1.07.
TEST(ProcessBlock, BothGainsAtOneGiveTheInputBackOnEveryStableSetting) {
  const struct {
    std::int32_t cutoff, rate;
  } cases[] = {{50, 44100}, {0, 22050}, {100, 16000}, {99, 8000}, {100, 44100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "slider " << c.cutoff << ", " << c.rate << " Hz");
    ToolkitScope scope;
    SetSliders(scope.toolkit(), c.cutoff, 0, 0);
    std::vector<std::int16_t> left = Noise(2048, 1, 32767), right = Noise(2048, 2, 32767);
    // Noise with amplitude 32767 spans -32767 to 32767, so the lowest sample has to be put in by
    // hand.
    left[5] = -32768;
    right[6] = 32767;
    LoadChannels(left, right, 2048, c.rate);
    for (std::size_t block = 0; block < 4; ++block) {
      ProcessBlock(static_cast<std::int32_t>(block));
      for (std::size_t i = 0; i < 512; ++i) {
        ASSERT_EQ(Slot(block)[2 * i], left[512 * block + i]) << "frame " << i;
        ASSERT_EQ(Slot(block)[2 * i + 1], right[512 * block + i]) << "frame " << i;
      }
    }
    // Four blocks of 512 are exactly FrameCount, so the position has wrapped to 0.
    EXPECT_EQ(Player().FramePos, 0);
  }
}

TEST(ProcessBlock, WholeBlocksMatchAnIndependentModelBitForBit) {
  const struct {
    std::int32_t cutoff, lowSlider, highSlider, rate;
  } cases[] = {{50, 30, 70, 44100}, {0, 0, 100, 22050}, {99, 60, 10, 8000}, {75, 50, 50, 11025}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "sliders " << c.cutoff << "/" << c.lowSlider << "/"
                                      << c.highSlider << ", " << c.rate << " Hz");
    ToolkitScope scope;
    SetSliders(scope.toolkit(), c.cutoff, c.lowSlider, c.highSlider);
    // Quieter input for the lightly damped setting, whose charge rings well above the input.
    const std::int32_t amplitude = c.rate == 8000 ? 3000 : 30000;
    // 1636 frames leave room for three blocks without a wrap, so block n starts at 512 * n for the
    // model and the player alike.
    const std::vector<std::int16_t> left = Noise(3 * 512 + 100, 7, amplitude);
    const std::vector<std::int16_t> right = Noise(3 * 512 + 100, 8, amplitude);
    LoadChannels(left, right, 3 * 512 + 100, c.rate);

    const testing::ModelSettings settings{Player().Resistance, Player().LowGain, Player().HighGain,
                                          c.rate};
    // The model is handed its charges while the player keeps its own. Both start at rest, and
    // carrying the model's results forward makes a charge lost between blocks show up in the next
    // one.
    float leftCharge = 0, rightCharge = 0;
    for (std::size_t block = 0; block < 3; ++block) {
      const testing::ModelBlock model = testing::RunModelBlock(
          left, right, static_cast<std::int32_t>(512 * block), settings, leftCharge, rightCharge);
      // A failed block would put the player's charges back to rest, so the carried charges can be
      // compared only over complete blocks.
      ASSERT_EQ(model.completed, 512) << "the model should not fail here";
      ProcessBlock(static_cast<std::int32_t>(block));
      EXPECT_EQ(Slot(block), model.slot) << "block " << block;
      EXPECT_EQ(Player().LeftCharge, model.leftCharge);
      EXPECT_EQ(Player().RightCharge, model.rightCharge);
      leftCharge = model.leftCharge;
      rightCharge = model.rightCharge;
    }
    // Frame 511's values stay in the record after the block.
    EXPECT_EQ(Player().LeftLowBand, Player().LeftCapVoltage);
    // Index 1535 is the last frame played. The subtraction is done in double and rounded to float
    // once; a float subtraction could differ in the last bit.
    EXPECT_EQ(Player().LeftHighBand,
              static_cast<float>(left[3 * 512 - 1] - static_cast<double>(Player().LeftCapVoltage)));
  }
}

TEST(ProcessBlock, BlocksPlayPastTheEndOfAFileAndRestartAtTheRemainder) {
  ToolkitScope scope;
  SetSliders(scope.toolkit(), 50, 0, 0);  // identity: the slot shows which frames were read
  // The loader leaves 513 extra entries when FrameCount is not a multiple of 512.
  const std::vector<std::int16_t> left = Noise(1000 + 513, 3), right = Noise(1000 + 513, 4);
  LoadChannels(left, right, 1000, 44100);

  // Each start is the previous one plus 512, less 1000 once that is reached: 512 + 512 = 1024
  // gives 24. The block at 512 reads up to frame 1023, so it needs the entries after the file's
  // 1000 frames.
  const std::int32_t starts[] = {0, 512, 24, 536, 48, 560};
  for (std::size_t block = 0; block + 1 < std::size(starts); ++block) {
    ASSERT_EQ(Player().FramePos, starts[block]);
    ProcessBlock(static_cast<std::int32_t>(block % 4));
    EXPECT_EQ(Player().FramePos, starts[block + 1]);
    const auto first = static_cast<std::size_t>(starts[block]);
    for (std::size_t i = 0; i < 512; ++i) {
      ASSERT_EQ(Slot(block % 4)[2 * i], left[first + i]) << "block " << block << " frame " << i;
      ASSERT_EQ(Slot(block % 4)[2 * i + 1], right[first + i]);
    }
  }
}

// 1536 is three blocks, so the position returns to 0 without a remainder and the arrays need no
// extra entries. Reusing slot 1 shows that the slot index has no part in the position.
TEST(ProcessBlock, AFileOfWholeBlocksIsTiledExactly) {
  ToolkitScope scope;
  SetSliders(scope.toolkit(), 50, 0, 0);
  LoadChannels(Noise(1536, 5), Noise(1536, 6), 1536, 44100);
  for (std::int32_t expected : {512, 1024, 0, 512, 1024, 0}) {
    ProcessBlock(1);
    EXPECT_EQ(Player().FramePos, expected);
  }
}

TEST(ProcessBlock, DrawsEveryFrameWithTheStoredSamples) {
  ToolkitScope scope;
  testing::RecordingToolkit& toolkit = scope.toolkit();
  SetSliders(toolkit, 80, 20, 40);
  const std::vector<std::int16_t> left = Noise(1024, 9), right = Noise(1024, 10);
  LoadChannels(left, right, 1024, 44100);
  ProcessBlock(3);

  EXPECT_EQ(toolkit.calls, std::vector<std::string>{"clear"});
  ASSERT_EQ(toolkit.lines.size(), 2048u);
  // Each frame draws four segments in a fixed order: left input, left output, right input, right
  // output. A sample is subtracted from its channel's centre line, 32767 for the left and 98301
  // for the right, so larger samples lie nearer the top.
  for (std::size_t i = 0; i < 512; ++i) {
    const auto x = static_cast<float>(i);
    EXPECT_EQ(toolkit.lines[4 * i].x1, x);
    EXPECT_EQ(toolkit.lines[4 * i].y1, static_cast<float>(32767 - left[i]));
    EXPECT_EQ(toolkit.lines[4 * i + 1].y1, static_cast<float>(32767 - Slot(3)[2 * i]));
    EXPECT_EQ(toolkit.lines[4 * i + 2].y1, static_cast<float>(98301 - right[i]));
    EXPECT_EQ(toolkit.lines[4 * i + 3].y1, static_cast<float>(98301 - Slot(3)[2 * i + 1]));
  }
  EXPECT_EQ(Player().LastLeftOutY, 32767 - Slot(3)[1022]);
  EXPECT_EQ(Player().LastRightInY, 98301 - right[511]);
}

TEST(ProcessBlock, SilenceAtRestDrawsFlatTracesJoinedToTheTopEdgeAtStart) {
  ToolkitScope scope;
  testing::RecordingToolkit& toolkit = scope.toolkit();
  SetSliders(toolkit, 50, 0, 0);
  LoadChannels(std::vector<std::int16_t>(1024), std::vector<std::int16_t>(1024), 1024, 44100);
  ProcessBlock(0);

  using testing::RecordedLine;
  // The very first block: vertical segments at x = 0 from the top edge, outputs over inputs.
  const std::vector<RecordedLine> firstFrame{{0, 32767, 0, 0, kScopeGreen},
                                             {0, 32767, 0, 0, kScopeRed},
                                             {0, 98301, 0, 0, kScopeGreen},
                                             {0, 98301, 0, 0, kScopeRed}};
  ASSERT_EQ(toolkit.lines.size(), 2048u);
  EXPECT_EQ(std::vector<RecordedLine>(toolkit.lines.begin(), toolkit.lines.begin() + 4),
            firstFrame);
  // A segment runs from the frame's own point back to the previous frame's, hence x from 511 to
  // 510.
  const std::vector<RecordedLine> lastFrame{{511, 32767, 510, 32767, kScopeGreen},
                                            {511, 32767, 510, 32767, kScopeRed},
                                            {511, 98301, 510, 98301, kScopeGreen},
                                            {511, 98301, 510, 98301, kScopeRed}};
  EXPECT_EQ(std::vector<RecordedLine>(toolkit.lines.end() - 4, toolkit.lines.end()), lastFrame);

  // The next block is cleared first and joins its first points to the last ones at x = 0.
  ProcessBlock(1);
  EXPECT_EQ(toolkit.calls, (std::vector<std::string>{"clear", "clear"}));
  // The clear drops the recorded lines too, so this counts the second block alone.
  ASSERT_EQ(toolkit.lines.size(), 2048u);
  EXPECT_EQ(toolkit.lines[0], (RecordedLine{0, 32767, 0, 32767, kScopeGreen}));
  EXPECT_EQ(toolkit.lines[3], (RecordedLine{0, 98301, 0, 98301, kScopeRed}));
}

TEST(ProcessBlock, AnOutputOfMinusHalfPastTheRangeIsStoredAsTheLowestSample) {
  ToolkitScope scope;
  SetSliders(scope.toolkit(), 50, 100, 0);
  // This must follow SetSliders, whose mappings would overwrite the gain. At rest the output is
  // -32768 - 32768/65536 = -32768.5, the lowest value that still rounds into range.
  Player().HighGain = 1.0f + 0x1p-16f;  // -32768 * gain is exactly -32768.5
  std::vector<std::int16_t> left(1024), right(1024);
  left[0] = -32768;
  right[0] = 32767;  // 32767.49999...: still in range
  LoadChannels(left, right, 1024, 44100);
  ProcessBlock(0);
  EXPECT_EQ(Slot(0)[0], -32768);
  EXPECT_EQ(Slot(0)[1], 32767);
  // A full step of 512 shows that neither extreme ended the block early.
  EXPECT_EQ(Player().FramePos, 512);
}

}  // namespace
}  // namespace corvane
