#pragma once
// The low band's corner frequency: what the cutoff slider means to a listener.

#include <cstdint>

namespace corvane {

enum class CutoffKind {
  Frequency,     ///< the low band is 3 dB down at `Hertz`
  AboveNyquist,  ///< the low band never falls 3 dB below half the sample rate
  Unstable,      ///< the filter diverges at this sample rate (or the rate is not positive)
};

struct Cutoff {
  CutoffKind Kind;
  double Hertz;  ///< only for CutoffKind::Frequency
};

/// The frequency at which the filter's low band, at this resistance and sample rate, is 3 dB
/// below its level at DC.
Cutoff LowBandCutoff(float resistance, std::int32_t sampleRate);

}  // namespace corvane
