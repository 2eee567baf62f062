#include "dsp/RcFilter.h"

#include "player/Checked.h"

namespace corvane {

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
// Every stored value is its step's double result rounded to float once, in both versions of
// the frame: they use the same double operations, so they give the same bits.

namespace {

void CheckedChannel(ChannelValues& c, double x, const FilterSettings& s) {
  c.CapVoltage = StoreFloat(static_cast<double>(c.Charge) / 0.5);
  c.Current = StoreFloat(DivideChecked(x - static_cast<double>(c.CapVoltage), s.Resistance));
  c.Charge = StoreFloat(static_cast<double>(c.Current) * s.SamplePeriod +
                        static_cast<double>(c.Charge));
  c.LowBand = c.CapVoltage;
  c.HighBand = StoreFloat(x - static_cast<double>(c.CapVoltage));
}

std::int16_t CheckedMix(const ChannelValues& c, const FilterSettings& s) {
  return RoundToSample16(s.HighGain * static_cast<double>(c.HighBand) +
                         s.LowGain * static_cast<double>(c.LowBand));
}

}  // namespace

std::int16_t RoundToSample16(double y) {
  std::int16_t sample = 0;
  if (!detail::FastSample(y, sample)) throw Failure(FailureKind::Overflow);
  return sample;
}

void CheckedFrame(ChannelValues& l, ChannelValues& r, double xL, double xR,
                  const FilterSettings& s, std::int16_t* slot, std::int32_t i,
                  std::int16_t& leftOut, std::int16_t& rightOut) {
  CheckedChannel(l, xL, s);
  CheckedChannel(r, xR, s);
  leftOut = CheckedMix(l, s);
  // A slot index outside the ring is found here, at the first store into the slot.
  if (slot == nullptr) throw Failure(FailureKind::IndexOutOfRange);
  slot[2 * i] = leftOut;
  rightOut = CheckedMix(r, s);
  slot[2 * i + 1] = rightOut;
}

}  // namespace corvane
