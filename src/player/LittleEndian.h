#pragma once
// Integers as a WAV file and the device's buffers hold them: least significant byte first,
// whatever the machine's own order. On a little-endian machine a load is one load (a byte
// loop is not always folded into one: the loader's 32-bit samples took four loads and three
// shifts each).

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace corvane {

/// The integer held by the sizeof(T) bytes at `at`; a signed T reads them as two's complement.
template <std::integral T>
constexpr T LoadLittleEndian(const std::uint8_t* at) {
  if constexpr (std::endian::native == std::endian::little) {
    if (!std::is_constant_evaluated()) {
      T value;
      std::memcpy(&value, at, sizeof value);
      return value;
    }
  }
  using Bits = std::make_unsigned_t<T>;
  Bits bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bits = static_cast<Bits>(bits | static_cast<Bits>(at[i]) << (8 * i));
  return static_cast<T>(bits);
}

/// Writes `value` as sizeof(T) bytes at `at`.
template <std::integral T>
constexpr void StoreLittleEndian(std::uint8_t* at, T value) {
  const auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace corvane
