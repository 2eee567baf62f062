#include "dsp/FilterControls.h"

#include <cstdint>

#include "player/Checked.h"
#include "player/PlayerState.h"
#include "ui/Toolkit.h"

namespace corvane {

namespace {

// (offset - value) / divisor: the integer difference checked, the quotient in double and
// rounded once, when it is stored in its float field.
float MapSlider(SliderId slider, std::int32_t offset, double divisor) {
  const std::int32_t difference = Sub32(offset, CurrentToolkit().ReadSlider(slider));
  return StoreFloat(DivideChecked(static_cast<double>(difference), divisor));
}

}  // namespace

void ApplyCutoff() { Player().Resistance = MapSlider(SliderId::slCF, 101, 15000.0); }

void ApplyLowGain() { Player().LowGain = MapSlider(SliderId::slPL, 100, 100.0); }

void ApplyHighGain() { Player().HighGain = MapSlider(SliderId::slPH, 100, 100.0); }

void ApplySliders() {
  ApplyLowGain();
  ApplyHighGain();
  ApplyCutoff();
}

}  // namespace corvane
