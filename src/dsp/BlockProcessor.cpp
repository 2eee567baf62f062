#include "dsp/BlockProcessor.h"

#include <cmath>
#include <new>

#include "audio/BufferRing.h"
#include "player/Checked.h"
#include "player/PlayerState.h"
#include "scope/Scope.h"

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

namespace {

constexpr std::int32_t kBlockFrames = 512;

// One channel's per-frame values. They live in locals through the block and are written back
// to the record when the block ends, however it ends, so the record looks as if every store
// had gone to it directly.
struct ChannelValues {
  float Charge, CapVoltage, Current, LowBand, HighBand;
};

// One frame of one channel. Every line is one stored result: double arithmetic from the
// operands, rounded to float (and checked) only at the store.
inline void FilterFrame(ChannelValues& c, float x, float resistance, float samplePeriod) {
  c.CapVoltage = StoreFloat(static_cast<double>(c.Charge) / 0.5);
  c.Current = StoreFloat(
      DivideChecked(static_cast<double>(x) - static_cast<double>(c.CapVoltage), resistance));
  c.Charge = StoreFloat(static_cast<double>(c.Current) * static_cast<double>(samplePeriod) +
                        static_cast<double>(c.Charge));
  c.LowBand = c.CapVoltage;
  c.HighBand = StoreFloat(static_cast<double>(x) - static_cast<double>(c.CapVoltage));
}

inline std::int16_t MixBands(const ChannelValues& c, float lowGain, float highGain) {
  return ToSample16(static_cast<double>(highGain) * static_cast<double>(c.HighBand) +
                    static_cast<double>(lowGain) * static_cast<double>(c.LowBand));
}

}  // namespace

std::int16_t ToSample16(double y) {
  // rint rounds in the default mode, to nearest with ties to even.
  const double rounded = std::rint(y);
  // Written so that a NaN fails too.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw Failure(FailureKind::Overflow);
  return static_cast<std::int16_t>(rounded);
}

void ProcessBlock(std::int32_t slotIndex) {
  PlayerState& player = Player();
  ChannelValues left{player.LeftCharge, player.LeftCapVoltage, player.LeftCurrent,
                     player.LeftLowBand, player.LeftHighBand};
  ChannelValues right{player.RightCharge, player.RightCapVoltage, player.RightCurrent,
                      player.RightLowBand, player.RightHighBand};
  std::int32_t framePos = player.FramePos;
  bool failed = false;

  try {
    player.SamplePeriod =
        StoreFloat(DivideChecked(1.0, static_cast<double>(player.Header.SampleRate)));
    ClearScope();

    // A bad slot index is found where the first value would be stored, after the first
    // frame's filter steps, so those steps still run (and their failure comes first).
    std::int16_t* slot = slotIndex >= 0 && slotIndex < 4
                             ? Ring().SlotSamples[static_cast<std::size_t>(slotIndex)].data()
                             : nullptr;
    // Nothing that runs inside a block (the scope included) changes these.
    const float resistance = player.Resistance;
    const float lowGain = player.LowGain;
    const float highGain = player.HighGain;
    const float samplePeriod = player.SamplePeriod;

    for (std::int32_t i = 0; i < kBlockFrames; ++i) {
      const std::int16_t xL = At(player.LeftSamples, framePos);
      const std::int16_t xR = At(player.RightSamples, framePos);
      FilterFrame(left, xL, resistance, samplePeriod);
      FilterFrame(right, xR, resistance, samplePeriod);

      const std::int16_t leftOut = MixBands(left, lowGain, highGain);
      if (slot == nullptr) throw Failure(FailureKind::IndexOutOfRange);
      slot[2 * i] = leftOut;
      const std::int16_t rightOut = MixBands(right, lowGain, highGain);
      slot[2 * i + 1] = rightOut;

      DrawScopeFrame(i, xL, xR, leftOut, rightOut);
      framePos = Add32(framePos, 1);
    }
    // Once per block: a block that crosses the end of the file plays on past it, and the
    // next one starts at the remainder rather than at 0.
    framePos = Mod32(framePos, player.FrameCount);
  } catch (const Failure&) {
    failed = true;
  } catch (const std::bad_alloc&) {
    // A toolkit that runs out of memory while drawing: the out-of-memory failure.
    failed = true;
  }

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
