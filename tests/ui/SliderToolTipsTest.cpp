// The sliders' tooltips as any window shows them, without a window: what the record holds,
// said in Italian, numbers grouped by thousands.

#include "ui/SliderToolTips.h"

#include <gtest/gtest.h>

#include "player/PlayerState.h"

namespace corvane {
namespace {

// SliderToolTip is given only the slider's id, so every case passes its input through the shared
// player record.
TEST(SliderToolTips, SayTheCutoffAtTheFileRateAndTheGainsInPercent) {
  // The rate decides the outcome as much as the resistance: 1/15000 gives 9.060 Hz at 44100,
  // "oltre" half the rate at 20000, and no cutoff at 8000.
  const struct {
    float resistance;
    std::int32_t sampleRate;
    const char* tip;
  } cases[] = {
      {51.0f / 15000, 0, "Frequenza di taglio: 94 Hz"},  // no file yet: at 44100 Hz
      {51.0f / 15000, 44100, "Frequenza di taglio: 94 Hz"},
      {1.0f / 15000, 44100, "Frequenza di taglio: 9.060 Hz"},
      {1.0f / 15000, 768000, "Frequenza di taglio: 4.871 Hz"},
      {1.0e-5f, 2000000, "Frequenza di taglio: 33.568 Hz"},
      {1.0e-6f, 3000000, "Frequenza di taglio: 587.740 Hz"},
      {1.0f / 15000, 20000, "Frequenza di taglio: oltre 10.000 Hz"},
      {1.0e-6f, 1500000, "Frequenza di taglio: oltre 750.000 Hz"},
      {1.0f / 15000, 100, "Frequenza di taglio: nessuna, il filtro è instabile a 100 Hz"},
      {1.0f / 15000, 8000, "Frequenza di taglio: nessuna, il filtro è instabile a 8.000 Hz"},
      {1.0e-6f, 1000000, "Frequenza di taglio: nessuna, il filtro è instabile a 1.000.000 Hz"},
  };
  for (const auto& c : cases) {
    // Starts each row from a default record, so nothing set by the row before can reach this tip.
    Player() = {};
    Player().Resistance = c.resistance;
    Player().Header.SampleRate = c.sampleRate;
    EXPECT_EQ(SliderToolTip(SliderId::slCF), c.tip) << c.sampleRate;
  }

  Player() = {};
  // The float nearest 0.63 lies just below it, so a percentage taken in double and truncated would
  // read 62%.
  Player().LowGain = 0.63f;
  Player().HighGain = 1.0f;
  EXPECT_EQ(SliderToolTip(SliderId::slPL), "Guadagno dei bassi: 63%");
  EXPECT_EQ(SliderToolTip(SliderId::slPH), "Guadagno degli acuti: 100%");
  // No reset here: the next call must pick up the changed gain.
  Player().HighGain = 0.0f;
  EXPECT_EQ(SliderToolTip(SliderId::slPH), "Guadagno degli acuti: 0%");
}

// A position on its way says what it will map to once let go, without applying it.
TEST(SliderToolTips, AtAPositionSayWhatTheMappingWillStore) {
  Player() = {};
  Player().Header.SampleRate = 44100;
  EXPECT_EQ(SliderToolTipAt(SliderId::slCF, 50), "Frequenza di taglio: 94 Hz");
  EXPECT_EQ(SliderToolTipAt(SliderId::slCF, 100), "Frequenza di taglio: 9.060 Hz");
  EXPECT_EQ(SliderToolTipAt(SliderId::slPL, 37), "Guadagno dei bassi: 63%");
  EXPECT_EQ(SliderToolTipAt(SliderId::slPH, 100), "Guadagno degli acuti: 0%");
  EXPECT_EQ(Player().Resistance, 0.0f);  // nothing applied
  EXPECT_EQ(Player().LowGain, 0.0f);
}

}  // namespace
}  // namespace corvane
