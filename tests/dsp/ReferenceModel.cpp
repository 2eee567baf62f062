/*
 * Steps the left and right charges through a block, rounding each stored intermediate to float.
 * Store and Output throw Overflow when a value does not fit. RunModelBlock catches it, so callers
 * see a failure only as a completed count below 512.
 */
#include "ReferenceModel.h"

#include <cfloat>
#include <cmath>
#include <optional>

namespace corvane::testing {

namespace {

// Halfway between FLT_MAX and the next power of two: from there on a double rounds to inf.
constexpr double kFirstInfinite = 0x1.ffffffp127;

struct Overflow {};

float Store(double value) {
  // NaN needs its own test, since it compares false with the limit.
  if (std::isnan(value) || std::fabs(value) >= kFirstInfinite) throw Overflow{};
  return static_cast<float>(value);
}

std::int16_t Output(double y) {
  // Rounding comes before the range check: 32767.5 becomes 32768 and fails, while -32768.5 becomes
  // -32768 and fits.
  const double r = RoundHalfEven(y);
  if (r < -32768.0 || r > 32767.0) throw Overflow{};
  return static_cast<std::int16_t>(r);
}

}  // namespace

double RoundHalfEven(double y) {
  const double below = std::floor(y);
  const double fraction = y - below;
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1.0;
  // A tie takes the even neighbour: -2.5 has floor -3, which is odd, so the result is -2.
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

ModelBlock RunModelBlock(const std::vector<std::int16_t>& left,
                         const std::vector<std::int16_t>& right, std::int32_t start,
                         const ModelSettings& settings, float leftCharge, float rightCharge) {
  ModelBlock block;
  const float dt = static_cast<float>(1.0 / settings.sampleRate);
  const double R = settings.resistance;
  float qL = leftCharge, qR = rightCharge;
  try {
    for (std::int32_t i = 0; i < 512; ++i) {
      // A negative index turns into a huge one here, so the size check catches it too.
      const auto n = static_cast<std::size_t>(start + i);
      if (n >= left.size() || n >= right.size()) throw Overflow{};
      const double xL = left[n], xR = right[n];
      // The low band is the voltage from the charge before this frame's step.
      const float vL = Store(2.0 * qL);
      qL = Store(Store((xL - vL) / R) * static_cast<double>(dt) + qL);
      const float highL = Store(xL - vL);
      const float vR = Store(2.0 * qR);
      qR = Store(Store((xR - vR) / R) * static_cast<double>(dt) + qR);
      const float highR = Store(xR - vR);
      block.slot[2 * static_cast<std::size_t>(i)] =
          Output(double{settings.highGain} * highL + double{settings.lowGain} * vL);
      block.slot[2 * static_cast<std::size_t>(i) + 1] =
          Output(double{settings.highGain} * highR + double{settings.lowGain} * vR);
      // Recorded only after both outputs fit, so a failure keeps the previous frame's charges, or
      // 0 if the first frame fails.
      block.completed = i + 1;
      block.leftCharge = qL;
      block.rightCharge = qR;
    }
  } catch (const Overflow&) {
  }
  return block;
}

}  // namespace corvane::testing
