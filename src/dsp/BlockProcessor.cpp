#include "dsp/BlockProcessor.h"

#include <algorithm>
#include <limits>

#include "audio/BufferRing.h"
#include "dsp/FilterFrames.h"
#include "player/Checked.h"
#include "player/PlayerState.h"
#include "scope/Scope.h"

namespace corvane {

namespace {

// The block's steps. The per-frame values live in `left` and `right` rather than in the record
// while it runs; ProcessBlock writes them back however the block ends.
void RunBlock(PlayerState& player, std::int32_t slotIndex, ChannelValues& left,
              ChannelValues& right, std::int32_t& framePos) {
  player.SamplePeriod =
      StoreFloat(DivideChecked(1.0, static_cast<double>(player.Header.SampleRate)));
  ClearScope();
  Toolkit& toolkit = CurrentToolkit();  // the one ClearScope has just used
  const LineDrawing drawing = toolkit.PictureLines();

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

  for (std::int32_t i = 0; i < kBlockFrames;) {
    if (framePos < 0 || framePos >= available) throw Failure(FailureKind::IndexOutOfRange);
    // Runs of frames go through the filter at once, as far as the arrays and the position's
    // range reach; a picture that takes each line as it is drawn gets a frame's lines before
    // the next frame runs, so that a drawing failure leaves the later frames untouched.
    if (slot != nullptr) {
      const std::int64_t reach =
          std::min<std::int64_t>(available, std::numeric_limits<std::int32_t>::max()) - framePos;
      const auto run = static_cast<std::int32_t>(
          drawing == LineDrawing::AsDrawn ? std::min<std::int64_t>(1, reach)
                                          : std::min<std::int64_t>(kBlockFrames - i, reach));
      const std::int32_t done = FilterFrames(leftSamples + framePos, rightSamples + framePos, run,
                                             slot + 2 * i, left, right, settings);
      if (drawing == LineDrawing::AsDrawn) {
        if (done == 1)
          DrawScopeFrameOn(toolkit, player, i, leftSamples[framePos], rightSamples[framePos],
                           slot[2 * i], slot[2 * i + 1]);
      } else {
        DrawScopeFrames(player, drawing, i, leftSamples + framePos, rightSamples + framePos,
                        slot + 2 * i, done);
      }
      framePos += done;
      i += done;
      if (done == run && run > 0) continue;
    }
    // One frame step by step: where a step fails (or the slot index is found outside the
    // ring, at the first store into it), the steps before it stay stored.
    const std::int16_t xL = leftSamples[framePos];
    const std::int16_t xR = rightSamples[framePos];
    const double leftLow = FilterChannel(left, xL, settings);
    const double rightLow = FilterChannel(right, xR, settings);
    const std::int16_t leftOut = MixChannel(left, leftLow, settings);
    if (slot == nullptr) throw Failure(FailureKind::IndexOutOfRange);
    slot[2 * i] = leftOut;
    const std::int16_t rightOut = MixChannel(right, rightLow, settings);
    slot[2 * i + 1] = rightOut;
    if (drawing == LineDrawing::AsDrawn)
      DrawScopeFrameOn(toolkit, player, i, xL, xR, leftOut, rightOut);
    else
      DrawScopeFrames(player, drawing, i, &xL, &xR, slot + 2 * i, 1);
    framePos = Add32(framePos, 1);
    ++i;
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
