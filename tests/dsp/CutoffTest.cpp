/*
 * Checks the computed corner frequency of the low band against the filter as it really plays, and
 * the settings for which no corner exists. The measurement sends a sine through ProcessBlock with
 * only the low band audible and compares output power with input power, so the formula is not
 * tested against a copy of itself.
 */
#include "dsp/Cutoff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "BlockFixture.h"
#include "dsp/BlockProcessor.h"

namespace corvane {
namespace {

using testing::LoadChannels;
using testing::SetSliders;
using testing::Slot;
using testing::ToolkitScope;

/// The low band's level at `hertz` relative to the input, measured by playing a sine through
/// the real block processor with the high band's gain at 0.
double MeasuredLowBandGain(std::int32_t cutoffSlider, std::int32_t rate, double hertz) {
  ToolkitScope scope;
  // The first 40 blocks let the start-up transient die away. At slider 0 and 44100 Hz the time
  // constant is about 148 frames, against 20480 frames of settling.
  constexpr int kSettle = 40, kMeasure = 80;
  constexpr std::int32_t kFrames = (kSettle + kMeasure) * 512;
  std::vector<std::int16_t> sine(kFrames + 1);
  double inputPower = 0;
  for (std::int32_t i = 0; i < kFrames; ++i) {
    sine[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
        std::lround(20000.0 * std::sin(2.0 * std::numbers::pi * hertz * i / rate)));
    // Input power is summed over the same frames as the output below, from frame 20480 on;
    // otherwise the ratio would not be a gain.
    if (i >= kSettle * 512) inputPower += std::pow(sine[static_cast<std::size_t>(i)], 2);
  }
  LoadChannels(sine, sine, kFrames, rate);
  SetSliders(scope.toolkit(), cutoffSlider, 0, 100);
  double outputPower = 0;
  for (int block = 0; block < kSettle + kMeasure; ++block) {
    ProcessBlock(block % 4);
    if (block < kSettle) continue;
    for (std::size_t i = 0; i < 512; ++i)
      outputPower += std::pow(Slot(static_cast<std::size_t>(block % 4))[2 * i], 2);
  }
  // Both sums cover equally many samples, so their ratio needs no averaging, and the root turns a
  // power ratio into a level ratio.
  return std::sqrt(outputPower / inputPower);
}

TEST(LowBandCutoff, IsWhereThePlayedLowBandIsThreeDecibelsDown) {
  const struct {
    std::int32_t slider, rate;
    double nominal;  // 1 / (pi R), the rough figure
  } cases[] = {{0, 44100, 47.3}, {50, 44100, 93.6}, {100, 44100, 4775}, {50, 8000, 93.6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "slider " << c.slider << " at " << c.rate << " Hz");
    // The same arithmetic as the slider's mapping, a double quotient narrowed to float, so the
    // formula sees the resistance the processor uses.
    const float resistance = static_cast<float>((101 - c.slider) / 15000.0);
    const Cutoff cutoff = LowBandCutoff(resistance, c.rate);
    ASSERT_EQ(cutoff.Kind, CutoffKind::Frequency);
    EXPECT_GT(cutoff.Hertz, c.nominal * 0.99);  // the exact corner lies above the rough one
    EXPECT_NEAR(MeasuredLowBandGain(c.slider, c.rate, cutoff.Hertz), std::sqrt(0.5), 0.005);
  }
  // Per frame the voltage keeps p = 1 - a of itself, with a = 2 / (44100 * 0.0034) = 0.01334. Half
  // power falls where cos w = 1 - a * a / (2p), so w is about 0.01343 and the frequency 94.25 Hz.
  EXPECT_NEAR(LowBandCutoff(51.0f / 15000.0f, 44100).Hertz, 94.25, 0.01);
}

TEST(LowBandCutoff, SaysWhenThereIsNoCorner) {
  // With p = 1 - 2 / (SampleRate * Resistance), slider 98 at 8000 Hz gives 1 - 2/1.6 = -0.25,
  // stable but without a corner. Slider 99 at 7000 Hz has a product of 0.93, so p is below -1 and
  // the charge diverges.
  const struct {
    std::int32_t slider, rate;
    CutoffKind kind;
  } cases[] = {{100, 8000, CutoffKind::Unstable},  // SampleRate * R < 1
               {99, 7000, CutoffKind::Unstable},
               {98, 8000, CutoffKind::AboveNyquist},  // p < 0: the gain rises with frequency
               {100, 16000, CutoffKind::AboveNyquist},
               {100, 44100, CutoffKind::Frequency},
               {50, 0, CutoffKind::Unstable},
               {50, -44100, CutoffKind::Unstable}};
  for (const auto& c : cases) {
    const float resistance = static_cast<float>((101 - c.slider) / 15000.0);
    EXPECT_EQ(LowBandCutoff(resistance, c.rate).Kind, c.kind)
        << "slider " << c.slider << " at " << c.rate << " Hz";
  }
}

}  // namespace
}  // namespace corvane
