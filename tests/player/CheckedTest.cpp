/*
 * Pins the edges of the checked 32-bit arithmetic, the float store and the failure descriptions.
 * KindOf runs a step that must fail and hands back the kind of its Failure for comparison. Many
 * inputs sit on or right beside a limit, so a bound that is off by one shows.
 */
#include "player/Checked.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <functional>
#include <limits>

#include "player/Failure.h"

namespace corvane {
namespace {

// No test here expects Toolkit, so a step that throws nothing fails the comparison as well.
FailureKind KindOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const Failure& failure) {
    return failure.Kind();
  }
  ADD_FAILURE() << "no failure";
  return FailureKind::Toolkit;
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(Checked, IntegerStepsFailInsteadOfWrapping) {
  EXPECT_EQ(Add32(kMax - 1, 1), kMax);
  EXPECT_EQ(KindOf([] { Add32(kMax, 1); }), FailureKind::Overflow);
  EXPECT_EQ(KindOf([] { Sub32(kMin, 1); }), FailureKind::Overflow);
  // The product is 2^31, one more than kMax.
  EXPECT_EQ(KindOf([] { Mul32(65536, 32768); }), FailureKind::Overflow);
  EXPECT_EQ(KindOf([] { Div32(kMin, -1); }), FailureKind::Overflow);
  EXPECT_EQ(KindOf([] { Div32(1, 0); }), FailureKind::DivisionByZero);
  EXPECT_EQ(KindOf([] { Mod32(1, 0); }), FailureKind::DivisionByZero);
}

TEST(Checked, DivisionTruncatesAndRemainderTakesTheDividendsSign) {
  EXPECT_EQ(Div32(-7, 2), -3);
  EXPECT_EQ(Mod32(-7, 2), -1);
  EXPECT_EQ(Mod32(7, -2), 1);
  // The quotient would be 2^31, which does not fit, yet the remainder is 0, so no failure is
  // expected.
  EXPECT_EQ(Mod32(kMin, -1), 0);
}

TEST(Checked, FloatStoreRoundsToNearestEvenAndRejectsOverflowAndNaN) {
  EXPECT_EQ(StoreFloat(51.0 / 15000.0), 0.0034000000450760126f);
  EXPECT_EQ(StoreFloat(static_cast<double>(FLT_MAX)), FLT_MAX);
  // Just below the midpoint to 2^128 still rounds to the largest float.
  EXPECT_EQ(StoreFloat(0x1p128 - 0x1p103 - 0x1p80), FLT_MAX);
  // Exactly midway between FLT_MAX and 2^128, the tie goes to the even side, 2^128, which no
  // finite float holds.
  EXPECT_EQ(KindOf([] { StoreFloat(0x1p128 - 0x1p103); }), FailureKind::Overflow);
  EXPECT_EQ(KindOf([] { StoreFloat(-1e300); }), FailureKind::Overflow);
  EXPECT_EQ(KindOf([] { StoreFloat(std::numeric_limits<double>::quiet_NaN()); }),
            FailureKind::InvalidOperation);
  // Too small even for a subnormal float, so it rounds to 0; underflow is not a failure.
  EXPECT_EQ(StoreFloat(1e-50), 0.0f);
  EXPECT_EQ(KindOf([] { DivideChecked(1.0, 0.0); }), FailureKind::DivisionByZero);
}

TEST(Failure, DescriptionsAreItalian) {
  EXPECT_STREQ(Failure(FailureKind::DivisionByZero).what(), "Divisione per zero");
  EXPECT_STREQ(Failure(FailureKind::IndexOutOfRange).what(), "Indice non compreso nell'intervallo");
  EXPECT_STREQ(Failure(FailureKind::OutOfMemory).what(), "Memoria esaurita");
  const Failure open = FileOpenFailure("/tmp/a.wav", "File non trovato");
  EXPECT_EQ(open.Kind(), FailureKind::FileOpen);
  // Only the path and the reason are searched for, so the wording around them may change.
  EXPECT_NE(std::string(open.what()).find("/tmp/a.wav"), std::string::npos);
  EXPECT_NE(std::string(open.what()).find("File non trovato"), std::string::npos);
}

}  // namespace
}  // namespace corvane
