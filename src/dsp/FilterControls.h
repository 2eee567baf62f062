#pragma once
// The three slider mappings: slCF sets Resistance, slPL LowGain, slPH HighGain.

namespace corvane {

void ApplyCutoff();
void ApplyLowGain();
void ApplyHighGain();

}  // namespace corvane
