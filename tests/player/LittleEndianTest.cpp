// Integers in a file's byte order, whatever the machine's.

#include "player/LittleEndian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace corvane {
namespace {

TEST(LittleEndian, LowByteFirstAndSignedValuesInTwosComplement) {
  std::array<std::uint8_t, 8> bytes{};
  StoreLittleEndian(bytes.data(), std::uint32_t{0x11223344});
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0}));
  EXPECT_EQ(LoadLittleEndian<std::uint32_t>(bytes.data()), 0x11223344u);
  // Bytes 1 and 2 are 33 22, low byte first, so 0x2233; the address need not be aligned.
  EXPECT_EQ(LoadLittleEndian<std::uint16_t>(bytes.data() + 1), 0x2233u);

  // Overwrites bytes 2 and 3; byte 4 is still 0 because the 32-bit store filled only 0 to 3.
  StoreLittleEndian(bytes.data() + 2, std::int16_t{-2});
  EXPECT_EQ(bytes[2], 0xFE);
  EXPECT_EQ(bytes[3], 0xFF);
  EXPECT_EQ(bytes[4], 0) << "only the value's own bytes are written";
  EXPECT_EQ(LoadLittleEndian<std::int16_t>(bytes.data() + 2), -2);
  EXPECT_EQ(LoadLittleEndian<std::uint16_t>(bytes.data() + 2), 0xFFFEu);

  // As 0x80000000 its only nonzero byte is the highest, which lands last, at index 3.
  StoreLittleEndian(bytes.data(), std::int32_t{INT32_MIN});
  EXPECT_EQ(LoadLittleEndian<std::int32_t>(bytes.data()), INT32_MIN);
  EXPECT_EQ(bytes[3], 0x80);
  // Needs all eight bytes, so a load that dropped the upper half would not give the value back.
  StoreLittleEndian(bytes.data(), std::int64_t{-0x0102030405060708});
  EXPECT_EQ(LoadLittleEndian<std::int64_t>(bytes.data()), -0x0102030405060708);
}

}  // namespace
}  // namespace corvane
