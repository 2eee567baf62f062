#include "dsp/BlockProcessor.h"

#include <algorithm>
#include <new>

#include "audio/BufferRing.h"
#include "dsp/RcFilter.h"
#include "player/Checked.h"
#include "player/PlayerState.h"
#include "scope/Scope.h"

namespace corvane {

namespace {

constexpr std::int32_t kBlockFrames = 512;

// The block's steps. The per-frame values live in `left` and `right` rather than in the record
// while it runs; ProcessBlock writes them back however the block ends.
void RunBlock(PlayerState& player, std::int32_t slotIndex, ChannelValues& left,
              ChannelValues& right, std::int32_t& framePos) {
  player.SamplePeriod =
      StoreFloat(DivideChecked(1.0, static_cast<double>(player.Header.SampleRate)));
  ClearScope();
  Toolkit& toolkit = CurrentToolkit();  // the one ClearScope has just used

  std::int16_t* slot = slotIndex >= 0 && slotIndex < 4
                           ? Ring().SlotSamples[static_cast<std::size_t>(slotIndex)].data()
                           : nullptr;
  // Nothing that runs inside a block (the scope included) changes these.
  const FilterSettings settings{player.Resistance, player.SamplePeriod, player.LowGain,
                                player.HighGain};
  const std::int16_t* leftSamples = player.LeftSamples.data();
  const std::int16_t* rightSamples = player.RightSamples.data();
  const auto available = static_cast<std::int64_t>(
      std::min(player.LeftSamples.size(), player.RightSamples.size()));
  // The fast frame cannot report these two; the checked one fails where they are met.
  const bool fastAllowed = slot != nullptr && settings.Resistance != 0.0;

  for (std::int32_t i = 0; i < kBlockFrames; ++i) {
    if (framePos < 0 || framePos >= available) throw Failure(FailureKind::IndexOutOfRange);
    const std::int16_t xL = leftSamples[framePos];
    const std::int16_t xR = rightSamples[framePos];
    std::int16_t leftOut, rightOut;
    if (fastAllowed && FastFrame(left, right, xL, xR, settings, leftOut, rightOut)) {
      slot[2 * i] = leftOut;
      slot[2 * i + 1] = rightOut;
    } else {
      CheckedFrame(left, right, xL, xR, settings, slot, i, leftOut, rightOut);
    }
    DrawScopeFrameOn(toolkit, player, i, xL, xR, leftOut, rightOut);
    framePos = Add32(framePos, 1);
  }
  // Once per block: a block that crosses the end of the file plays on past it, and the next
  // one starts at the remainder rather than at 0.
  framePos = Mod32(framePos, player.FrameCount);
}

}  // namespace

std::int16_t ToSample16(double y) { return RoundToSample16(y); }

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
  } catch (const Failure&) {
    failed = true;
  } catch (const std::bad_alloc&) {
    failed = true;  // a toolkit that runs out of memory while drawing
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
