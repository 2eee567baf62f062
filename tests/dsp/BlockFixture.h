#pragma once
// Small helpers for the block processor's tests: a loaded file in PlayerState, the sliders,
// the slots.

#include <array>
#include <cstdint>
#include <vector>

#include "audio/BufferRing.h"
#include "dsp/FilterControls.h"
#include "player/PlayerState.h"
#include "support/RecordingToolkit.h"

namespace corvane::testing {

/// Puts two channel arrays and their file's FrameCount and SampleRate in the player, as the
/// loader leaves them.
inline void LoadChannels(std::vector<std::int16_t> left, std::vector<std::int16_t> right,
                         std::int32_t frameCount, std::int32_t sampleRate) {
  Player().LeftSamples = std::move(left);
  Player().RightSamples = std::move(right);
  Player().FrameCount = frameCount;
  Player().Header.SampleRate = sampleRate;
}

/// Sets the three sliders and runs their mappings, as the window does.
inline void SetSliders(RecordingToolkit& toolkit, std::int32_t cutoff, std::int32_t lowGain,
                       std::int32_t highGain) {
  toolkit.sliders = {
      {SliderId::slCF, cutoff}, {SliderId::slPL, lowGain}, {SliderId::slPH, highGain}};
  ApplySliders();
}

inline std::array<std::int16_t, kSlotValues>& Slot(std::size_t index) {
  return Ring().SlotSamples.at(index);
}

/// Every value of every slot set to `value`, to see which ones a block rewrote.
inline void FillSlots(std::int16_t value) {
  for (auto& slot : Ring().SlotSamples) slot.fill(value);
}

/// A deterministic pseudo-random signal over most of the 16-bit range.
inline std::vector<std::int16_t> Noise(std::size_t count, std::uint32_t seed,
                                       std::int32_t amplitude = 30000) {
  std::vector<std::int16_t> samples(count);
  std::uint32_t state = seed;
  for (auto& sample : samples) {
    state = state * 1664525u + 1013904223u;
    const auto range = static_cast<std::uint32_t>(2 * amplitude + 1);
    const auto spread = static_cast<std::int32_t>((state >> 8) % range);
    sample = static_cast<std::int16_t>(spread - amplitude);
  }
  return samples;
}

}  // namespace corvane::testing
