#pragma once
// The benchmarks' input: a deterministic stereo signal (two tones and some noise per channel)
// with the length and rate of a ten-minute 44100 Hz file.

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane::bench {

inline constexpr std::int32_t kBenchRate = 44100;
inline constexpr std::int32_t kTenMinutesOfFrames = 10 * 60 * kBenchRate;

struct BenchSignal {
  std::vector<std::int16_t> left, right;
};

inline BenchSignal MakeBenchSignal(std::int32_t frames) {
  BenchSignal signal;
  signal.left.resize(static_cast<std::size_t>(frames));
  signal.right.resize(static_cast<std::size_t>(frames));
  constexpr double kTwoPi = 6.283185307179586;
  std::uint32_t noise = 12345;
  for (std::int32_t n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / kBenchRate;
    noise = noise * 1664525u + 1013904223u;
    const double hiss = static_cast<double>(static_cast<std::int32_t>(noise >> 20) - 2048);
    const auto at = static_cast<std::size_t>(n);
    signal.left[at] = static_cast<std::int16_t>(
        std::lround(12000 * std::sin(kTwoPi * 55 * t) + 6000 * std::sin(kTwoPi * 1760 * t) + hiss));
    signal.right[at] = static_cast<std::int16_t>(
        std::lround(9000 * std::sin(kTwoPi * 110 * t) + 7000 * std::sin(kTwoPi * 3520 * t) - hiss));
  }
  return signal;
}

}  // namespace corvane::bench
