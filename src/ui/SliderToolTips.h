#pragma once
// What a slider's tooltip says: its value as a listener hears it. Any window shows the same.

#include <string>

#include "ui/Toolkit.h"

namespace corvane {

/// The tooltip of `slider` for the values the record holds now, in UTF-8: the cutoff in Hz at
/// the loaded file's sample rate (44100 Hz before a file that says one), a gain in %. Numbers
/// are written the Italian way, thousands grouped with dots.
std::string SliderToolTip(SliderId slider);

}  // namespace corvane
