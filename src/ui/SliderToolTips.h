#pragma once
// What a slider's tooltip says: its value as a listener hears it. Any window shows the same.

#include <cstdint>
#include <string>

#include "ui/Toolkit.h"

namespace corvane {

/// The tooltip of `slider` for the values the record holds now, in UTF-8: the cutoff in Hz at
/// the loaded file's sample rate (44100 Hz before a file that says one), a gain in %. Numbers
/// are written the Italian way, thousands grouped with dots.
std::string SliderToolTip(SliderId slider);

/// The tooltip `slider` will have once the thumb, now at `position`, is let go: for a drag on
/// its way, which applies nothing yet.
std::string SliderToolTipAt(SliderId slider, std::int32_t position);

/// A gain slider's value as a screen reader says it: the gain in percent, 100 at the top.
long GainPercent(float gain);

}  // namespace corvane
