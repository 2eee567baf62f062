#pragma once
// The four output slots and their headers. The device reads a queued slot in place, so the
// ring is process-wide and never moves.

#include <array>
#include <cstdint>

#include "audio/WaveOut.h"

namespace corvane {

struct BufferRing {
  std::array<std::array<std::int16_t, 1024>, 4> SlotSamples{};  // 512 interleaved stereo frames
  std::array<WAVEHDR, 4> SlotHeaders{};
};

BufferRing& Ring();

}  // namespace corvane
