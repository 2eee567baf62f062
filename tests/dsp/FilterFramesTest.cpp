// The filter's runs of frames: the two-channel vector form against the portable one, and whole
// blocks whatever way the picture takes its lines.

#include "dsp/FilterFrames.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BlockFixture.h"
#include "dsp/BlockProcessor.h"
#include "player/Failure.h"
#include "scope/Scope.h"

namespace corvane {
namespace {

using testing::LoadChannels;
using testing::Noise;
using testing::RecordingToolkit;
using testing::Slot;
using testing::ToolkitScope;

// Compares the stored bytes, not the float values: 0 and -0 count as different, and a NaN matches
// a NaN of the same bits, which == on floats would get the other way round.
bool SameBits(const ChannelValues& a, const ChannelValues& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// One pair of 512-sample channels with its starting state. The settings are given in the order
// resistance, sample period, low gain, high gain; the two charges become the first field of each
// channel's ChannelValues.
struct RunCase {
  const char* name;
  FilterSettings settings;
  float leftCharge, rightCharge;
  std::vector<std::int16_t> left, right;
};

// The formula in the cases takes the capacitor's voltage as twice the charge, so a charge of
// 3.0e38 fits a float while its voltage, 6.0e38, is past the largest one, about 3.4e38.
std::vector<RunCase> RunCases() {
  // Rounded to float before being widened again, so the settings hold a period that a float can
  // store exactly.
  const double dt44 = static_cast<float>(1.0 / 44100), dt8 = static_cast<float>(1.0 / 8000);
  // With a resistance of 1e30 the charge hardly moves, so the whole sample reaches the high band:
  // 30000 * 1.09225 = 32767.5, which rounds to the even 32768, one more than 16 bits hold. The
  // left channel stays silent there, so the right one alone has to stop the run.
  std::vector<std::int16_t> spike(512, 0);
  spike[300] = 30000;
  std::vector<std::int16_t> lowest(512, -32768), highest(512, 32767);
  return {
      {"settled, both gains at one", {0.0018, dt44, 1.0, 1.0}, 0, 0, Noise(512, 1), Noise(512, 2)},
      {"lows only, a charge carried in",
       {0.0018, dt44, 1.0, 0.0},
       1234.5f,
       -77.25f,
       Noise(512, 3),
       Noise(512, 4)},
      {"lightly damped at 8 kHz",
       {0.000126, dt8, 0.6, 0.1},
       0,
       0,
       Noise(512, 5, 3000),
       Noise(512, 6, 3000)},
      {"the extremes of the range", {0.0018, dt44, 0.5, 0.5}, 0, 0, lowest, highest},
      // Q' = Q (1 - 2 dt / R) + x dt / R with 2 dt / R = 3: the charge triples each frame until
      // an output no longer fits 16 bits.
      {"diverging: the output overflows",
       {2.0 * dt44 / 3.0, dt44, 1.0, 0.0},
       0,
       0,
       Noise(512, 7),
       Noise(512, 8)},
      // With no gain the output stays 0 and the charge grows until a float overflows.
      {"diverging: a float overflows",
       {2.0 * dt44 / 3.0, dt44, 0.0, 0.0},
       0,
       0,
       Noise(512, 9),
       Noise(512, 10)},
      {"a charge whose voltage overflows a float",
       {0.0018, dt44, 0.0, 0.0},
       0,
       3.0e38f,
       Noise(512, 11),
       Noise(512, 12)},
      {"an output of 32767.5 on the right at frame 300",
       {1e30, dt44, 0.0, 1.09225},
       0,
       0,
       std::vector<std::int16_t>(512, 0),
       spike},
      {"a resistance of zero", {0.0, dt44, 1.0, 1.0}, 0, 0, Noise(512, 13), Noise(512, 14)},
      {"subnormal charges",
       {1e30, 1e-30, 1.0, 1.0},
       1e-40f,
       -1e-42f,
       Noise(512, 15),
       Noise(512, 16)},
  };
}

TEST(FilterFrames, TheVectorFormGivesThePortableBitsAndStopsAtTheSameFailingFrame) {
  for (const RunCase& c : RunCases()) {
    SCOPED_TRACE(c.name);
    // The fields after the charge start with a different number each, so a field that one form
    // leaves alone or writes to the wrong channel shows in the comparison.
    ChannelValues vectorL{c.leftCharge, 1, 2, 3, 4}, vectorR{c.rightCharge, 5, 6, 7, 8};
    // Copied before either run, because both runs change the values they are given.
    ChannelValues portableL = vectorL, portableR = vectorR;
    std::array<std::int16_t, 1024> vectorOut{}, portableOut{};
    // Marks the interleaved outputs not yet written. After a failure at frame n the entries from
    // 2n on should still match, so a form that stores more frames than the other is caught.
    vectorOut.fill(0x7777);
    portableOut.fill(0x7777);
    // The result is the number of frames completed: 512, or the index of the first frame that
    // fails.
    const std::int32_t vectorDone = FilterFrames(c.left.data(), c.right.data(), 512,
                                                 vectorOut.data(), vectorL, vectorR, c.settings);
    const std::int32_t portableDone = FilterFramesPortable(
        c.left.data(), c.right.data(), 512, portableOut.data(), portableL, portableR, c.settings);
    EXPECT_EQ(vectorDone, portableDone);
    EXPECT_EQ(vectorOut, portableOut);
    EXPECT_TRUE(SameBits(vectorL, portableL));
    EXPECT_TRUE(SameBits(vectorR, portableR));
    if (portableDone < 512) {
      // The frame the runs stopped before is one whose steps fail.
      const auto n = static_cast<std::size_t>(portableDone);
      // Replays that frame from the values the portable run left, both filter steps before both
      // mixes. Either stage may be the one that throws, so all four calls stand inside.
      EXPECT_THROW(
          {
            const double lowL = FilterChannel(portableL, c.left[n], c.settings);
            const double lowR = FilterChannel(portableR, c.right[n], c.settings);
            MixChannel(portableL, lowL, c.settings);
            MixChannel(portableR, lowR, c.settings);
          },
          Failure);
    }
  }
  // The failing cases above do fail, at a frame of their own.
  const std::vector<RunCase> cases = RunCases();
  // The comparisons above would also hold if neither form ever failed, so one stop is pinned to
  // its exact frame. The case is picked by its position in RunCases: one inserted before it shifts
  // the index 7.
  ChannelValues l{}, r{};
  std::array<std::int16_t, 1024> out{};
  EXPECT_EQ(FilterFrames(cases[7].left.data(), cases[7].right.data(), 512, out.data(), l, r,
                         cases[7].settings),
            300);
}

/// A recording window that takes the scope's lines the way a test asks.
class DrawingToolkit : public RecordingToolkit {
 public:
  LineDrawing drawing = LineDrawing::AsDrawn;
  LineDrawing PictureLines() override { return drawing; }
};

// Copies of what the blocks leave in the global player and ring, which the next run overwrites.
struct BlockOutcome {
  std::array<std::array<std::int16_t, kSlotValues>, 3> slots;
  std::vector<std::array<float, 11>> values;  // charges and per-frame values after each block
  std::vector<std::array<std::int32_t, 5>> positions;  // FramePos and the last points
  std::vector<testing::RecordedLine> lines;            // the last block's, however taken
};

// Plays the same noise from a fresh setup on each call, so that two outcomes can differ only
// through the way the lines are taken.
BlockOutcome PlayThreeBlocks(LineDrawing drawing, std::int32_t cutoff, float highGain,
                             std::int32_t rate) {
  ToolkitScope scope;
  DrawingToolkit toolkit;
  toolkit.drawing = drawing;
  SetToolkit(&toolkit);
  testing::SetSliders(toolkit, cutoff, 0, 0);
  // Set after the sliders, whose mappings set the gains too and would replace it. This also allows
  // a gain chosen freely, such as 1.5.
  Player().HighGain = highGain;
  // 1700 is no multiple of 512, so the arrays get the 513 extra samples the loader adds in that
  // case. Three full blocks use 1536 frames and stay within the file.
  LoadChannels(Noise(1700 + 513, 21), Noise(1700 + 513, 22), 1700, rate);
  testing::FillSlots(0x7777);
  BlockOutcome outcome{};
  for (std::int32_t block = 0; block < 3; ++block) {
    // Restarted before each block, so that the lines collected at the end are the last block's
    // only.
    if (drawing == LineDrawing::WhenShown) RestartHeldScope();
    ProcessBlock(block);
    const PlayerState& p = Player();
    // Taken after every block, since a later block, or the reset after a failure, would hide an
    // earlier difference.
    outcome.values.push_back({p.LeftCharge, p.RightCharge, p.LeftCapVoltage, p.RightCapVoltage,
                              p.LeftCurrent, p.RightCurrent, p.LeftLowBand, p.LeftHighBand,
                              p.RightLowBand, p.RightHighBand, p.SamplePeriod});
    outcome.positions.push_back(
        {p.FramePos, p.LastLeftInY, p.LastRightInY, p.LastLeftOutY, p.LastRightOutY});
  }
  for (std::size_t s = 0; s < 3; ++s) outcome.slots[s] = Slot(s);
  if (drawing == LineDrawing::WhenShown) {
    std::vector<ScopeLine> held;
    // Held lines never reach the toolkit, so they are fetched here and put in the recorded form to
    // be compared with drawn ones.
    AppendHeldScopeLines(held, 0);
    for (const ScopeLine& line : held)
      outcome.lines.push_back({line.x1, line.y1, line.x2, line.y2, line.colour});
  } else {
    // Also taken for Nowhere, where a line drawn by mistake would turn up.
    outcome.lines = toolkit.lines;
  }
  return outcome;
}

// The run that draws each line as it goes is the yardstick; the other two must match its sound,
// filter state and trace positions, in blocks that fail as well as in those that finish.
TEST(FilterFrames, BlocksEndAlikeWhetherThePictureDrawsEachLineHoldsThemOrHasNone) {
  const struct {
    const char* name;
    std::int32_t cutoff;
    float highGain;
    std::int32_t rate;
    bool fails;
  } cases[] = {{"stable", 50, 1.0f, 44100, false},
               {"stable at 8 kHz", 60, 0.3f, 8000, false},
               // The top of the slider diverges at 8 kHz: the blocks fail and start from rest.
               {"diverging", 100, 1.0f, 8000, true},
               {"an output beyond 16 bits", 50, 1.5f, 44100, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BlockOutcome asDrawn =
        PlayThreeBlocks(LineDrawing::AsDrawn, c.cutoff, c.highGain, c.rate);
    // FramePos after the first block is 512 only if all its frames completed. With a gain of 1.5,
    // a sample near 30000 that goes whole into the high band gives about 45000, beyond 32767, and
    // the block stops early.
    EXPECT_EQ(asDrawn.positions[0][0] != 512, c.fails) << "the case's blocks fail as meant";
    for (LineDrawing other : {LineDrawing::WhenShown, LineDrawing::Nowhere}) {
      const BlockOutcome outcome = PlayThreeBlocks(other, c.cutoff, c.highGain, c.rate);
      EXPECT_EQ(outcome.slots, asDrawn.slots);
      EXPECT_EQ(outcome.values, asDrawn.values);
      EXPECT_EQ(outcome.positions, asDrawn.positions);
      if (other == LineDrawing::WhenShown)
        EXPECT_EQ(outcome.lines, asDrawn.lines) << "held frames give the lines drawn";
      else
        EXPECT_TRUE(outcome.lines.empty());
    }
  }
}

}  // namespace
}  // namespace corvane
