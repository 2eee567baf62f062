#pragma once
// The three slider mappings: slCF sets Resistance, slPL LowGain, slPH HighGain.

#include <cstdint>

#include "ui/Toolkit.h"

namespace corvane {

/// What `slider` at `position` maps to, as its mapping would store it: the resistance for
/// slCF, a gain for slPL and slPH. For what a window shows of a position not yet applied.
float SliderParameter(SliderId slider, std::int32_t position);

void ApplyCutoff();
void ApplyLowGain();
void ApplyHighGain();

/// The three mappings from where the sliders stand, in the start-up's order: low gain, high
/// gain, cutoff.
void ApplySliders();

}  // namespace corvane
