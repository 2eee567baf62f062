#include "dsp/Cutoff.h"

#include <cmath>
#include <numbers>

namespace corvane {

// The filter's frame (FilterChannel in BlockProcessor.cpp) charges Q by Q' = Q + (x - 2Q) / R * dt,
// and its low band is V = 2Q taken before the update. With k = 2 dt / R and p = 1 - k:
//   V[n+1] = p V[n] + k x[n]        so        H(z) = k z^-1 / (1 - p z^-1)
// and at the angular frequency w (radians per frame)
//   |H|^2 = k^2 / |1 - p e^-jw|^2 = k^2 / (1 - 2 p cos w + p^2).
// |H(1)| = k / (1 - p) = 1, so the corner is where |H|^2 = 1/2:
//   cos w = (1 + p^2 - 2 k^2) / (2 p),        f = w / (2 pi) * SampleRate.
// It diverges once |p| >= 1, i.e. k >= 2 (SampleRate * R <= 1). For 1 <= k < 2 (p <= 0) the
// gain rises towards half the sample rate, |H(-1)| = k / (2 - k) >= 1, so there is no corner;
// for k < 1 there is none either when the right side falls below -1. For small k, cos w is
// about 1 - k^2 / 2, so w is about k and f about 1 / (pi R): 93.6 Hz at R = 51/15000.
Cutoff LowBandCutoff(float resistance, std::int32_t sampleRate) {
  if (sampleRate <= 0 || !(resistance > 0.0f)) return {CutoffKind::Unstable, 0.0};
  const double rate = sampleRate;
  const double k = 2.0 / (rate * double{resistance});
  if (k >= 2.0) return {CutoffKind::Unstable, 0.0};
  if (k >= 1.0) return {CutoffKind::AboveNyquist, 0.0};
  const double p = 1.0 - k;
  const double cosine = (1.0 + p * p - 2.0 * k * k) / (2.0 * p);
  if (cosine < -1.0) return {CutoffKind::AboveNyquist, 0.0};
  return {CutoffKind::Frequency, std::acos(cosine) / (2.0 * std::numbers::pi) * rate};
}

}  // namespace corvane
