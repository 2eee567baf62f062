#pragma once
// The RC filter and the band mixer of the block processor, frame by frame: the steps with
// every check, and runs of frames through both channels at once.

#include <cmath>
#include <cstdint>

#include "player/Checked.h"

namespace corvane {

/// One channel's per-frame values, as the record holds them.
struct ChannelValues {
  float Charge, CapVoltage, Current, LowBand, HighBand;
};

/// The block's settings, widened once: each step's arithmetic is in double.
struct FilterSettings {
  double Resistance, SamplePeriod, LowGain, HighGain;
};

// The filter is a capacitor C = 0.5 charged through a resistor R = Resistance from the input
// x, integrated with one forward-Euler step per frame of length dt = SamplePeriod:
//   V = Q / C             (the capacitor's voltage)
//   I = (x - V) / R       (the current through the resistor)
//   Q' = Q + I * dt       (the charge after the frame)
// so Q' = Q * (1 - dt / (R * C)) + x * dt / R = Q * (1 - 2 * dt / R) + x * dt / R. That is
// stable while |1 - 2 * dt / R| < 1, i.e. while SampleRate * R > 1. The voltage is the low
// band and x - V the high band; both use V from the charge before this frame's update, so
// the low band lags the input by one frame, and low + high gives x back up to float rounding,
// far below the final rounding to an integer: both gains at 1.0 are an identity.
//
// Every stored value is its step's double result rounded to float once, checked as it is
// stored; a failure leaves the earlier steps stored.
//
// V = Q / 0.5 doubles a float, which is exact, so the double V is the stored one and the next
// steps use it without a round trip through the float.
inline double FilterChannel(ChannelValues& c, double x, const FilterSettings& s) {
  const double capVoltage = static_cast<double>(c.Charge) / 0.5;  // V = Q / C
  c.CapVoltage = StoreFloat(capVoltage);
  c.Current = StoreFloat(DivideChecked(x - capVoltage, s.Resistance));  // I = (x - V) / R
  c.Charge = StoreFloat(static_cast<double>(c.Current) * s.SamplePeriod +
                        static_cast<double>(c.Charge));  // Q' = Q + I * dt
  c.LowBand = c.CapVoltage;
  c.HighBand = StoreFloat(x - capVoltage);
  return capVoltage;
}

inline std::int16_t RoundToSample(double y) {
  const double rounded = std::rint(y);  // to nearest, ties to even
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) [[unlikely]]
    Fail(FailureKind::Overflow);
  return static_cast<std::int16_t>(rounded);
}

/// The bands mixed back with their gains, in double, rounded to a sample; `lowBand` is the
/// stored low band, exactly.
inline std::int16_t MixChannel(const ChannelValues& c, double lowBand, const FilterSettings& s) {
  return RoundToSample(s.HighGain * static_cast<double>(c.HighBand) + s.LowGain * lowBand);
}

/// Frames 0 to `count` - 1 of `left` and `right` through both filters and the mixer, their
/// outputs interleaved into `out` (left, right, left, ...). Stops before the first frame in
/// which any step would fail its check, storing nothing of it, so that the caller can replay
/// that frame step by step; returns the frames done, whose last one `l` and `r` then hold.
/// Both channels share one vector register where the processor has one that keeps every
/// step's rounding (SSE2 on x86-64); elsewhere this is FilterFramesPortable.
std::int32_t FilterFrames(const std::int16_t* left, const std::int16_t* right, std::int32_t count,
                          std::int16_t* out, ChannelValues& l, ChannelValues& r,
                          const FilterSettings& s);

/// The same, one channel after the other, through the checked steps above.
std::int32_t FilterFramesPortable(const std::int16_t* left, const std::int16_t* right,
                                  std::int32_t count, std::int16_t* out, ChannelValues& l,
                                  ChannelValues& r, const FilterSettings& s);

}  // namespace corvane
