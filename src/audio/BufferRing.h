#pragma once
// The four output slots and their headers. The device reads a queued slot in place, so the
// ring is process-wide and never moves.

#include <array>
#include <cstdint>

#include "audio/WaveOut.h"

namespace corvane {

/// Frames in a block: what the block processor makes at a time and one slot holds.
inline constexpr std::int32_t kBlockFrames = 512;
/// Slots in the ring: the device plays one while the others wait, queued or being refilled.
inline constexpr std::int32_t kSlotCount = 4;
/// Samples in a slot: a block's frames, left and right interleaved.
inline constexpr std::int32_t kSlotValues = 2 * kBlockFrames;
/// Bytes in a slot, as the device is told.
inline constexpr std::uint32_t kSlotBytes = kSlotValues * sizeof(std::int16_t);

struct BufferRing {
  std::array<std::array<std::int16_t, kSlotValues>, kSlotCount> SlotSamples{};
  std::array<WAVEHDR, kSlotCount> SlotHeaders{};
};

BufferRing& Ring();

}  // namespace corvane
