#pragma once
// Checked integer and float steps. The player's arithmetic never wraps or saturates: a
// result that does not fit, a division by zero or an index outside an array throws Failure.

#include <cmath>
#include <cstdint>
#include <limits>

#include "player/Failure.h"

namespace corvane {

namespace detail {
template <typename T>
T Narrow(std::int64_t value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
    Fail(FailureKind::Overflow);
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
  if (b == 0) Fail(FailureKind::DivisionByZero);
  return detail::Narrow<std::int32_t>(std::int64_t{a} / b);
}
/// Remainder with the sign of the dividend.
inline std::int32_t Mod32(std::int32_t a, std::int32_t b) {
  if (b == 0) Fail(FailureKind::DivisionByZero);
  return static_cast<std::int32_t>(std::int64_t{a} % b);
}

/// A double divided by a double; dividing by zero is a failure rather than an infinity.
inline double DivideChecked(double a, double b) {
  if (b == 0.0) [[unlikely]]
    Fail(FailureKind::DivisionByZero);
  return a / b;
}

/// The midpoint between the largest float and 2^128: from there on, a double rounds to an
/// infinite float.
inline constexpr double kFloatOverflow = 0x1p128 - 0x1p103;

/// Rounds a double result to the float field it is stored in (to nearest, ties to even).
/// A result that does not fit the float range or is not a number is a failure; an
/// underflow stores the subnormal or zero it rounds to.
inline float StoreFloat(double value) {
  // One comparison in the common case: NaN compares false too.
  if (!(std::fabs(value) < kFloatOverflow)) [[unlikely]]
    Fail(std::isnan(value) ? FailureKind::InvalidOperation : FailureKind::Overflow);
  return static_cast<float>(value);
}

}  // namespace corvane
