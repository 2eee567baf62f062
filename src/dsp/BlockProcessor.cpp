#include "dsp/BlockProcessor.h"

#include <algorithm>
#include <cmath>

#include "audio/BufferRing.h"
#include "player/Checked.h"
#include "player/PlayerState.h"
#include "scope/Scope.h"

namespace corvane {

namespace {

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
// stored; the checks are rarely taken, and a failure leaves the earlier steps stored.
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

// The block's steps. The per-frame values live in `left` and `right` rather than in the record
// while it runs; ProcessBlock writes them back however the block ends.
void RunBlock(PlayerState& player, std::int32_t slotIndex, ChannelValues& left,
              ChannelValues& right, std::int32_t& framePos) {
  player.SamplePeriod =
      StoreFloat(DivideChecked(1.0, static_cast<double>(player.Header.SampleRate)));
  ClearScope();
  Toolkit& toolkit = CurrentToolkit();  // the one ClearScope has just used

  std::int16_t* slot = slotIndex >= 0 && slotIndex < kSlotCount
                           ? Ring().SlotSamples[static_cast<std::size_t>(slotIndex)].data()
                           : nullptr;
  // Nothing that runs inside a block (the scope included) changes these.
  const FilterSettings settings{player.Resistance, player.SamplePeriod, player.LowGain,
                                player.HighGain};
  const std::int16_t* leftSamples = player.LeftSamples.data();
  const std::int16_t* rightSamples = player.RightSamples.data();
  const auto available =
      static_cast<std::int64_t>(std::min(player.LeftSamples.size(), player.RightSamples.size()));

  for (std::int32_t i = 0; i < kBlockFrames; ++i) {
    if (framePos < 0 || framePos >= available) throw Failure(FailureKind::IndexOutOfRange);
    const std::int16_t xL = leftSamples[framePos];
    const std::int16_t xR = rightSamples[framePos];
    const double leftLow = FilterChannel(left, xL, settings);
    const double rightLow = FilterChannel(right, xR, settings);
    const std::int16_t leftOut = MixChannel(left, leftLow, settings);
    // A slot index outside the ring is found here, at the first store into the slot.
    if (slot == nullptr) throw Failure(FailureKind::IndexOutOfRange);
    slot[2 * i] = leftOut;
    const std::int16_t rightOut = MixChannel(right, rightLow, settings);
    slot[2 * i + 1] = rightOut;
    DrawScopeFrameOn(toolkit, player, i, xL, xR, leftOut, rightOut);
    framePos = Add32(framePos, 1);
  }
  // Once per block: a block that crosses the end of the file plays on past it, and the next
  // one starts at the remainder rather than at 0.
  framePos = Mod32(framePos, player.FrameCount);
}

}  // namespace

std::int16_t ToSample16(double y) { return RoundToSample(y); }

void ProcessBlock(std::int32_t slotIndex) {
  PlayerState& player = Player();
  ChannelValues left{player.LeftCharge, player.LeftCapVoltage, player.LeftCurrent,
                     player.LeftLowBand, player.LeftHighBand};
  ChannelValues right{player.RightCharge, player.RightCapVoltage, player.RightCurrent,
                      player.RightLowBand, player.RightHighBand};
  std::int32_t framePos = player.FramePos;
  bool failed = false;
  try {
    RunBlock(player, slotIndex, left, right, framePos);
  } catch (...) {
    failed = true;  // whatever failed, a step of the frame or the scope's drawing
  }

  // The record ends as if every step had stored into it directly.
  player.FramePos = framePos;
  player.LeftCapVoltage = left.CapVoltage;
  player.LeftCurrent = left.Current;
  player.LeftLowBand = left.LowBand;
  player.LeftHighBand = left.HighBand;
  player.RightCapVoltage = right.CapVoltage;
  player.RightCurrent = right.Current;
  player.RightLowBand = right.LowBand;
  player.RightHighBand = right.HighBand;
  // The trap: the charges start again from rest; everything else stays as it stood.
  player.LeftCharge = failed ? 0.0f : left.Charge;
  player.RightCharge = failed ? 0.0f : right.Charge;
}

}  // namespace corvane
