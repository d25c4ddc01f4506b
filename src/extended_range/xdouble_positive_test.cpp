/*
 * Runs the positive-operand operations and the general ones on the same inputs and requires
 * identical bits and exponents. Operands supplies the values, Raw builds them and Same compares
 * them. The last two tests go to the ends of the exponent range, where a result must either still
 * be accepted or throw the expected message.
 */
#include "extended_range/xdouble_positive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "extended_range/xdouble_testing.h"

namespace {

constexpr std::int32_t topExponent = (1 << 28) - 1;

// Sets the fields directly, without the constructor's normalisation, so the caller must pass a
// mantissa and exponent already in normal form.
xdouble Raw(double mantissa, std::int32_t exponent) {
  xdouble x;
  x.mantissa = mantissa;
  x.exponent = exponent;
  return x;
}

::testing::AssertionResult Same(const xdouble& got, const xdouble& want) {
  // Comparing bits makes a last-bit difference or a wrong sign of zero fail, where == would accept
  // -0 for 0.
  std::uint64_t gotBits, wantBits;
  std::memcpy(&gotBits, &got.mantissa, sizeof gotBits);
  std::memcpy(&wantBits, &want.mantissa, sizeof wantBits);
  if (gotBits == wantBits && got.exponent == want.exponent) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << "got (" << got.mantissa << ", " << got.exponent
                                       << "), want (" << want.mantissa << ", " << want.exponent << ")";
}

// Normal positive values that meet every branch: mantissas at both bounds of
// the normal range and between, exponents equal, one apart, further apart.
std::vector<xdouble> Operands() {
  std::vector<xdouble> values{xdouble()};
  const double mantissas[] = {0x1p-36, 0x1.0000000000001p-36, 0x1.8p-30, 0x1.5555555555555p-17, 0.75,
                              1.0,     0x1.fffffffffffffp0,   0x1.3p20,  0x1.fffffffffffffp35,  0x1p36};
  for (const double mantissa : mantissas)
    for (const std::int32_t exponent : {-3, -1, 0, 1, 2, 5}) values.push_back(Raw(mantissa, exponent));
  // Drawn mantissas over the whole normal range.
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  // A xorshift generator with a fixed, nonzero seed: each run draws the same values, and a zero
  // state would stay zero. The top 52 bits give a fraction in [1, 2) and the power runs from -36
  // to 35, so each mantissa is normal; exponents run from -1 to 2.
  for (int i = 0; i < 200; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double fraction = 1.0 + static_cast<double>(state >> 12) * 0x1p-52;
    values.push_back(
        Raw(std::ldexp(fraction, static_cast<int>(state % 72) - 36), static_cast<int>(state % 4) - 1));
  }
  return values;
}

TEST(XdoublePositive, AgreesWithTheGeneralOperations) {
  const std::vector<xdouble> values = Operands();
  for (const xdouble& a : values) {
    for (const xdouble& b : values) {
      ASSERT_TRUE(Same(PositiveSum(a, b), a + b))
          << std::hexfloat << a.mantissa << " " << a.exponent << " + " << b.mantissa << " " << b.exponent;
      ASSERT_TRUE(Same(PositiveProduct(a, b), a * b))
          << std::hexfloat << a.mantissa << " " << a.exponent << " * " << b.mantissa << " " << b.exponent;
      for (const xdouble& z : {xdouble(), Raw(1.0, 0), Raw(0x1p-36, -1), Raw(0x1p36, 1), Raw(0x1.8p-10, 2)}) {
        // Both operations update their first argument in place, so each needs its own copy of z.
        xdouble general = z, positive = z;
        AddProduct(general, a, b);
        AddPositiveProduct(positive, a, b);
        ASSERT_TRUE(Same(positive, general))
            << std::hexfloat << z.mantissa << " " << z.exponent << " + " << a.mantissa << " " << a.exponent
            << " * " << b.mantissa << " " << b.exponent;
      }
    }
  }
}

TEST(XdoublePositive, KeepsTheRangeEnds) {
  // Just inside: the same values as the general operations.
  EXPECT_TRUE(Same(PositiveSum(Raw(1.0, topExponent), Raw(1.0, topExponent)),
                   Raw(1.0, topExponent) + Raw(1.0, topExponent)));
  // The mantissas multiply to exactly 1, so no scaling follows and the exponent stays at
  // -topExponent, the lowest one accepted.
  EXPECT_TRUE(Same(PositiveProduct(Raw(0x1p-36, -topExponent), Raw(0x1p36, 0)),
                   Raw(0x1p-36, -topExponent) * Raw(0x1p36, 0)));
}

// The fatal range errors, at the same operands as the general operations.
TEST(XdoublePositive, RangeErrors) {
  const std::string overflow = "xdouble: overflow";
  const std::string underflow = "xdouble: underflow";
  // 2^36 + 2^36 = 2^37 is above the bound, so scaling raises the exponent to 2^28.
  EXPECT_EQ(RangeErrorOf([&] { PositiveSum(Raw(0x1p36, topExponent), Raw(0x1p36, topExponent)); }), overflow);
  EXPECT_EQ(RangeErrorOf([&] { PositiveProduct(Raw(1.0, topExponent), Raw(1.0, 1)); }), overflow);
  // The exponents alone add up to an accepted value; scaling the product 2^72 down to 1 pushes it
  // over.
  EXPECT_EQ(RangeErrorOf([&] { PositiveProduct(Raw(0x1p36, topExponent), Raw(0x1p36, 0)); }), overflow);
  EXPECT_EQ(RangeErrorOf([&] { PositiveProduct(Raw(1.0, -topExponent), Raw(1.0, -1)); }), underflow);
  EXPECT_EQ(RangeErrorOf([&] { PositiveProduct(Raw(0x1p-36, -topExponent), Raw(0x1p-36, 0)); }), underflow);
  // z lies one power below the raw product, so this takes the last branch: about 2^72 at
  // topExponent, scaled once, overflows.
  EXPECT_EQ(RangeErrorOf([&] {
              xdouble z = Raw(1.0, topExponent - 1);
              AddPositiveProduct(z, Raw(0x1p36, topExponent), Raw(0x1p36, 0));
            }),
            overflow);
  EXPECT_EQ(RangeErrorOf([&] {
              xdouble z;
              AddPositiveProduct(z, Raw(0x1p-36, -topExponent), Raw(0x1p-36, 0));
            }),
            underflow);
}

}  // namespace
