#pragma once
// One frame of the RC filter and the band mixer for both channels, in two versions that give
// the same bits: a fast one for the block's loop, which makes no calls and throws nothing,
// and a checked one that stops with a Failure at the very step that fails.

#include <cmath>
#include <cstdint>

namespace corvane {

/// One channel's per-frame values, as the record holds them.
struct ChannelValues {
  float Charge, CapVoltage, Current, LowBand, HighBand;
};

/// The block's settings, widened once: each step's arithmetic is in double.
struct FilterSettings {
  double Resistance, SamplePeriod, LowGain, HighGain;
};

namespace detail {

// The first double that a float store refuses (it rounds to infinity); NaN fails too.
inline bool Fits(double value) { return std::fabs(value) < 0x1p128 - 0x1p103; }

inline bool FastChannel(ChannelValues& c, double x, const FilterSettings& s, double& mixed) {
  // Charge / 0.5 doubles a float, which is exact: this double is the stored CapVoltage.
  const double capVoltage = static_cast<double>(c.Charge) / 0.5;
  const double current = (x - capVoltage) / s.Resistance;
  // No check of its own: with |capVoltage| within the float range, |x - capVoltage| rounds
  // to at most the largest float.
  const double highBand = x - capVoltage;
  if (!(Fits(capVoltage) && Fits(current))) return false;
  const float currentStored = static_cast<float>(current);
  const double charge =
      static_cast<double>(currentStored) * s.SamplePeriod + static_cast<double>(c.Charge);
  if (!Fits(charge)) return false;
  const float highStored = static_cast<float>(highBand);
  mixed = s.HighGain * static_cast<double>(highStored) + s.LowGain * capVoltage;
  c = {static_cast<float>(charge), static_cast<float>(capVoltage), currentStored,
       static_cast<float>(capVoltage), highStored};
  return true;
}

inline bool FastSample(double mixed, std::int16_t& sample) {
  const double rounded = std::rint(mixed);  // to nearest, ties to even
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return false;
  sample = static_cast<std::int16_t>(rounded);
  return true;
}

}  // namespace detail

/// Runs one frame when none of its stores can fail, and returns true; otherwise returns false
/// and changes nothing. The resistance must not be zero.
inline bool FastFrame(ChannelValues& l, ChannelValues& r, double xL, double xR,
                      const FilterSettings& s, std::int16_t& leftOut, std::int16_t& rightOut) {
  ChannelValues nl = l, nr = r;
  double mixedL, mixedR;
  if (!(detail::FastChannel(nl, xL, s, mixedL) && detail::FastChannel(nr, xR, s, mixedR) &&
        detail::FastSample(mixedL, leftOut) && detail::FastSample(mixedR, rightOut)))
    return false;
  l = nl;
  r = nr;
  return true;
}

/// The same frame step by step, each store checked: the left channel, the right channel, the
/// left output into slot value 2i (a null slot fails there), the right output into 2i + 1.
/// Throws at the first step that fails, with the earlier steps stored.
void CheckedFrame(ChannelValues& l, ChannelValues& r, double xL, double xR,
                  const FilterSettings& s, std::int16_t* slot, std::int32_t i,
                  std::int16_t& leftOut, std::int16_t& rightOut);

/// ToSample16: nearest, ties to even; Failure(Overflow) outside the 16-bit range.
std::int16_t RoundToSample16(double y);

}  // namespace corvane
