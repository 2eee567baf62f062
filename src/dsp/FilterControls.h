#pragma once
// The three slider mappings: slCF sets Resistance, slPL LowGain, slPH HighGain.

namespace corvane {

void ApplyCutoff();
void ApplyLowGain();
void ApplyHighGain();

/// The three mappings from where the sliders stand, in the start-up's order: low gain, high
/// gain, cutoff.
void ApplySliders();

}  // namespace corvane
