#pragma once
// Checked integer and float steps. The player's arithmetic never wraps or saturates: a
// result that does not fit, a division by zero or an index outside an array throws Failure.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "player/Failure.h"

namespace corvane {

namespace detail {
template <typename T>
T Narrow(std::int64_t value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
    throw Failure(FailureKind::Overflow);
  return static_cast<T>(value);
}
}  // namespace detail

inline std::int32_t Add32(std::int32_t a, std::int32_t b) {
  return detail::Narrow<std::int32_t>(std::int64_t{a} + b);
}
inline std::int32_t Sub32(std::int32_t a, std::int32_t b) {
  return detail::Narrow<std::int32_t>(std::int64_t{a} - b);
}
inline std::int32_t Mul32(std::int32_t a, std::int32_t b) {
  return detail::Narrow<std::int32_t>(std::int64_t{a} * b);
}
/// Integer division truncating toward zero.
inline std::int32_t Div32(std::int32_t a, std::int32_t b) {
  if (b == 0) throw Failure(FailureKind::DivisionByZero);
  return detail::Narrow<std::int32_t>(std::int64_t{a} / b);
}
/// Remainder with the sign of the dividend.
inline std::int32_t Mod32(std::int32_t a, std::int32_t b) {
  if (b == 0) throw Failure(FailureKind::DivisionByZero);
  return static_cast<std::int32_t>(std::int64_t{a} % b);
}
inline std::int16_t To16(std::int64_t value) { return detail::Narrow<std::int16_t>(value); }
inline std::int32_t To32(std::int64_t value) { return detail::Narrow<std::int32_t>(value); }

/// Element `index` of `values`, or Failure(IndexOutOfRange).
template <typename T>
T& At(std::vector<T>& values, std::int64_t index) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= values.size())
    throw Failure(FailureKind::IndexOutOfRange);
  return values[static_cast<std::size_t>(index)];
}

/// A double divided by a double; dividing by zero is a failure rather than an infinity.
inline double DivideChecked(double a, double b) {
  if (b == 0.0) throw Failure(FailureKind::DivisionByZero);
  return a / b;
}

/// Rounds a double result to the float field it is stored in (to nearest, ties to even).
/// A result that does not fit the float range or is not a number is a failure; an
/// underflow stores the subnormal or zero it rounds to.
inline float StoreFloat(double value) {
  // The midpoint between the largest float and 2^128: from there on, rounding gives infinity.
  constexpr double kFloatOverflow = 0x1p128 - 0x1p103;
  if (std::isnan(value)) throw Failure(FailureKind::InvalidOperation);
  if (std::fabs(value) >= kFloatOverflow) throw Failure(FailureKind::Overflow);
  return static_cast<float>(value);
}

}  // namespace corvane
