#pragma once
// The block processor: the next 512 frames through the RC filter and the band mixer into one
// slot of the ring, drawn on the scope.

#include <cstdint>

namespace corvane {

/// A mixed value to a signed 16-bit sample: nearest, ties to even; Failure(Overflow) outside
/// -32768..32767 (nothing is clipped).
std::int16_t ToSample16(double y);

/// Fills slot `slotIndex` of Ring(). Never throws: a failure resets both filter charges.
void ProcessBlock(std::int32_t slotIndex);

}  // namespace corvane
