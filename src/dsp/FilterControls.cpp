#include "dsp/FilterControls.h"

#include <cstdint>

#include "player/Checked.h"
#include "player/PlayerState.h"
#include "ui/Toolkit.h"

namespace corvane {

float SliderParameter(SliderId slider, std::int32_t position) {
  // (offset - position) / divisor: the integer difference checked, the quotient in double and
  // rounded once, as it is stored in its float field.
  const bool cutoff = slider == SliderId::slCF;
  const std::int32_t difference = Sub32(cutoff ? 101 : 100, position);
  return StoreFloat(DivideChecked(static_cast<double>(difference), cutoff ? 15000.0 : 100.0));
}

void ApplyCutoff() {
  Player().Resistance =
      SliderParameter(SliderId::slCF, CurrentToolkit().ReadSlider(SliderId::slCF));
}

void ApplyLowGain() {
  Player().LowGain = SliderParameter(SliderId::slPL, CurrentToolkit().ReadSlider(SliderId::slPL));
}

void ApplyHighGain() {
  Player().HighGain = SliderParameter(SliderId::slPH, CurrentToolkit().ReadSlider(SliderId::slPH));
}

void ApplySliders() {
  ApplyLowGain();
  ApplyHighGain();
  ApplyCutoff();
}

}  // namespace corvane
