#pragma once
// The render without a window: what Play would send to the device, written to a WAV file.

#include "app/CommandLine.h"

namespace corvane {

/// Loads the input as Apri does, sets the three sliders, runs the block processor over the
/// blocks the device would play after Play (without the four silent slots that open the ring)
/// and writes them as a canonical 16-bit stereo WAV at the input's sample rate. The output
/// is written to a temporary file beside it and renamed into place, so that a failure leaves
/// no part of a file. Prints failures, in Italian, and a progress bar when stderr is a
/// terminal, on stderr; returns the exit status, 0 or 1.
int RunRender(const RenderSettings& settings);

}  // namespace corvane
