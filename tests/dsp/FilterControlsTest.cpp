/*
 * Checks how the three slider positions become the filter's resistance and two gains in the player
 * record. Each test puts positions in the recording toolkit, runs the mappings and reads the
 * fields back, covering the exact floats stored, the independence of the mappings and a difference
 * that overflows.
 */
#include "dsp/FilterControls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "player/Failure.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"

namespace corvane {
namespace {

using testing::ToolkitScope;

struct SliderCase {
  std::int32_t value;
  double resistance;  // the float that is stored, as a double
  double gain;
};

TEST(FilterControls, StoreTheNearestFloatOfTheDoubleQuotient) {
  // Resistance is (101 - value) / 15000 and a gain is (100 - value) / 100, so position 100
  // silences a band but still leaves a resistance of 1/15000, never a zero divisor.
  const SliderCase cases[] = {
      {0, 0.006733333226293325, 1.0},
      {1, 0.006666666828095913, 0.9900000095367432},
      {50, 0.0034000000450760126, 0.5},
      {100, 6.666666740784422e-05, 0.0},
  };
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.value);
    ToolkitScope scope;
    scope.toolkit().sliders = {
        {SliderId::slCF, c.value}, {SliderId::slPL, c.value}, {SliderId::slPH, c.value}};
    ApplyCutoff();
    ApplyLowGain();
    ApplyHighGain();
    EXPECT_EQ(static_cast<double>(Player().Resistance), c.resistance);
    EXPECT_EQ(static_cast<double>(Player().LowGain), c.gain);
    EXPECT_EQ(static_cast<double>(Player().HighGain), c.gain);
  }
}

TEST(FilterControls, EachMappingReadsItsOwnSliderAndWritesOnlyItsField) {
  ToolkitScope scope;
  scope.toolkit().sliders = {{SliderId::slCF, 100}, {SliderId::slPL, 25}, {SliderId::slPH, 75}};
  ApplyLowGain();
  EXPECT_EQ(Player().LowGain, 0.75f);
  // The fields whose mappings have not run yet must still hold their initial zero.
  EXPECT_EQ(Player().HighGain, 0.0f);
  EXPECT_EQ(Player().Resistance, 0.0f);
  ApplyHighGain();
  EXPECT_EQ(Player().HighGain, 0.25f);
  ApplyCutoff();
  EXPECT_EQ(Player().Resistance, static_cast<float>(1.0 / 15000.0));
  EXPECT_EQ(Player().LowGain, 0.75f);
}

TEST(FilterControls, AnOverflowingDifferenceFailsAndKeepsTheField) {
  ToolkitScope scope;
  Player().Resistance = 0.5f;
  // 101 minus the lowest 32-bit integer does not fit in 32 bits, so the mapping has to fail before
  // it stores anything.
  scope.toolkit().sliders[SliderId::slCF] = std::numeric_limits<std::int32_t>::min();
  try {
    ApplyCutoff();
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Kind(), FailureKind::Overflow);
  }
  EXPECT_EQ(Player().Resistance, 0.5f);
}

}  // namespace
}  // namespace corvane
