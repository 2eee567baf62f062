#pragma once
// An independent transcription of the RC filter and mixer, used to check whole blocks bit for
// bit: plain float variables, each right-hand side evaluated in double, no shared code with
// the player.

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::testing {

struct ModelSettings {
  float resistance = 0, lowGain = 0, highGain = 0;
  std::int32_t sampleRate = 0;
};

struct ModelBlock {
  std::array<std::int16_t, 1024> slot{};  // interleaved outputs of the frames that completed
  std::int32_t completed = 0;             // frames completed; 512 unless the block failed
  float leftCharge = 0, rightCharge = 0;  // after the last completed frame
};

/// Runs 512 frames from `start` (reads past the arrays count as a failure) from the given
/// charges. A frame whose stored value would overflow a float, or whose output would not fit
/// 16 bits, ends the block.
ModelBlock RunModelBlock(const std::vector<std::int16_t>& left,
                         const std::vector<std::int16_t>& right, std::int32_t start,
                         const ModelSettings& settings, float leftCharge, float rightCharge);

/// Nearest integer, ties to even, by hand.
double RoundHalfEven(double y);

}  // namespace corvane::testing
