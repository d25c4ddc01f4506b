/*
 * Pins the extended-range number to exact results: conversion, sum, product, fused add-product,
 * exponential and logarithm. Tables of named cases drive the arithmetic tests, with operands built
 * by Raw and stored fields compared bit for bit by Same. Longer sweeps then check the bound on
 * what AddProduct drops and the accuracy of the exponential and logarithm over the exponent range.
 * The range tests pass a throwing operation to RangeErrorOf and compare the outcome with the
 * expected message.
 */
#include "extended_range/xdouble.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "extended_range/xdouble_testing.h"

namespace {

constexpr std::int32_t topExponent = (1 << 28) - 1;  // the largest stored exponent
constexpr double infinity = std::numeric_limits<double>::infinity();

// Fills the fields without normalising, so a test controls exactly which branch an operation
// takes. Nothing checks the values: a mantissa outside the normal range is stored as given.
xdouble Raw(double mantissa, std::int32_t exponent) {
  xdouble x;
  x.mantissa = mantissa;
  x.exponent = exponent;
  return x;
}

// The copy through memcpy reads the representation without breaking the aliasing rules a pointer
// cast would break.
std::uint64_t Bits(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// Exact comparison, bit for bit: sign of zero and every mantissa bit count.
::testing::AssertionResult Same(const xdouble& got, double mantissa, std::int32_t exponent) {
  if (Bits(got.mantissa) == Bits(mantissa) && got.exponent == exponent) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << std::hexfloat << got.mantissa << ", " << got.exponent
                                       << "), want (" << mantissa << ", " << exponent << ")";
}

// Zero of either sign must carry exponent 0. A NaN mantissa fails both size comparisons, so it
// counts as not normal.
bool IsNormal(const xdouble& x) {
  if (x.mantissa == 0.0) return x.exponent == 0;
  const double size = std::fabs(x.mantissa);
  return size >= 0x1p-36 && size <= 0x1p36 && x.exponent < (1 << 28) && x.exponent > -(1 << 28);
}

// Works for any case type with a `name` field. The names become part of the test names, so they
// must be unique within a suite and free of spaces and punctuation.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

}  // namespace

TEST(Xdouble, ZeroIsNeutral) {
  EXPECT_TRUE(Same(xdouble(), 0.0, 0));
  EXPECT_TRUE(Same(xdouble(0.0), 0.0, 0));
  const xdouble x = Raw(0x1.23456789abcdep-20, -7);
  EXPECT_TRUE(Same(xdouble() + x, x.mantissa, x.exponent));
  EXPECT_TRUE(Same(x + xdouble(), x.mantissa, x.exponent));
  // The raw product is 0 with exponent -7; normalising resets the exponent to 0.
  EXPECT_TRUE(Same(xdouble() * x, 0.0, 0));
  EXPECT_TRUE(Same(x * xdouble(), 0.0, 0));
}

struct Conversion {
  double value;
  double mantissa;
  std::int32_t exponent;
};
void PrintTo(const Conversion& c, std::ostream* out) { *out << std::hexfloat << c.value; }
// The value in hexadecimal: 0x1pm40 for 0x1p-40, m0x1p36 for -0x1p+36, the
// point as an underscore.
std::string ConversionName(const ::testing::TestParamInfo<Conversion>& entry) {
  // Test names may hold only letters, digits and underscores, so the signs and the point of the
  // hexadecimal form have to be replaced or dropped.
  std::ostringstream text;
  text << std::hexfloat << entry.param.value;
  std::string name;
  for (const char c : text.str())
    if (c == '-')
      name += 'm';
    else if (c == '.')
      name += '_';
    else if (c != '+')
      name += c;
  return name;
}
class XdoubleConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(XdoubleConversion, NormalisesExactly) {
  const Conversion& c = GetParam();
  const xdouble x(c.value);
  EXPECT_TRUE(Same(x, c.mantissa, c.exponent)) << std::hexfloat << c.value;
  EXPECT_TRUE(IsNormal(x));
}

// Each step of normalising moves the binary exponent by 72. DBL_MAX is just under 2^1024, and 14
// steps down bring it just under 2^16. The smallest denormal, 2^-1074, needs 15 steps up: -1074 +
// 1080 = 6. A power of two times these values is exact, so the expected mantissas have no rounding
// in them.
INSTANTIATE_TEST_SUITE_P(Boundaries, XdoubleConversion,
                         ::testing::Values(Conversion{1.0, 1.0, 0}, Conversion{-1.0, -1.0, 0},
                                           Conversion{0x1p-40, 0x1p32, -1}, Conversion{0x1p40, 0x1p-32, 1},
                                           Conversion{-0x1p-40, -0x1p32, -1},
                                           Conversion{-0x1p40, -0x1p-32, 1},
                                           // The window is inclusive on both ends...
                                           Conversion{0x1p36, 0x1p36, 0}, Conversion{0x1p-36, 0x1p-36, 0},
                                           Conversion{-0x1p36, -0x1p36, 0}, Conversion{-0x1p-36, -0x1p-36, 0},
                                           // ...and one ulp outside moves by one power of 2^72.
                                           Conversion{0x1.0000000000001p36, 0x1.0000000000001p-36, 1},
                                           Conversion{0x1.fffffffffffffp-37, 0x1.fffffffffffffp35, -1},
                                           Conversion{-0x1.0000000000001p36, -0x1.0000000000001p-36, 1},
                                           Conversion{-0x1.fffffffffffffp-37, -0x1.fffffffffffffp35, -1},
                                           // The ends of the double range take several steps.
                                           Conversion{DBL_MAX, 0x1.fffffffffffffp15, 14},
                                           Conversion{std::numeric_limits<double>::denorm_min(), 0x1p6, -15},
                                           Conversion{DBL_MIN, 0x1p-14, -14}),
                         ConversionName);

// -0.0 == 0.0 holds, so normalize returns early and leaves the mantissa, sign included, as it was.
TEST(Xdouble, NegativeZeroKeepsItsSign) { EXPECT_TRUE(Same(xdouble(-0.0), -0.0, 0)); }

TEST(Xdouble, IsFinite) {
  for (double d : {0.0, -0.0, 1.0, -DBL_MAX, DBL_MAX, std::numeric_limits<double>::denorm_min()})
    EXPECT_TRUE(xdouble::IsFinite(&d)) << d;
  for (double d : {infinity, -infinity, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(xdouble::IsFinite(&d)) << d;
}

// Every comparison with NaN is false, so no scaling loop runs; exponent 3 then passes the range
// check.
TEST(Xdouble, NormaliseLeavesANaNMantissaAlone) {
  xdouble x = Raw(std::numeric_limits<double>::quiet_NaN(), 3);
  x.normalize();
  EXPECT_TRUE(std::isnan(x.mantissa));
  EXPECT_EQ(x.exponent, 3);
}

// Two operands and the exact fields expected of the result, shared by the sum and product tables.
struct Binary {
  const char* name;
  xdouble a, b;
  double mantissa;
  std::int32_t exponent;
};
// Lets the test library print a failing case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& stream, const Binary& c) { return stream << c.name; }

class XdoubleSum : public ::testing::TestWithParam<Binary> {};
TEST_P(XdoubleSum, Exact) {
  const Binary& c = GetParam();
  EXPECT_TRUE(Same(c.a + c.b, c.mantissa, c.exponent));
}
// The expected mantissas follow the code's own steps. In OnePowerApartIsScaled, 1 + 2^-72 rounds
// to 1 in a double, so the small term leaves no trace. In SameExponentBelow, 1 - (1 - 2^-40) =
// 2^-40 is under 2^-36 and becomes 2^32 with exponent -1. In CancelsAcrossOnePower, -3 * 2^-72 +
// 2^-71 = -2^-72, which normalises to -1 one exponent lower.
INSTANTIATE_TEST_SUITE_P(
    Cases, XdoubleSum,
    ::testing::Values(Binary{"TwoPowersApartDropsTheSmaller", Raw(1.0, 5), Raw(1.0, 3), 1.0, 5},
                      Binary{"TwoPowersApartMirror", Raw(1.0, 3), Raw(1.0, 5), 1.0, 5},
                      Binary{"OnePowerApartIsScaled", Raw(1.0, 5), Raw(1.0, 4), 1.0 + 0x1p-72, 5},
                      Binary{"OnePowerApartCarries", Raw(0x1p-36, 1), Raw(0x1p36, 0), 0x1p-36 + 0x1p-36, 1},
                      Binary{"OnePowerApartMirror", Raw(0x1p36, 0), Raw(0x1p-36, 1), 0x1p-35, 1},
                      Binary{"SameExponentAbove", Raw(0x1p36, 2), Raw(0x1p36, 2), 0x1p-35, 3},
                      Binary{"SameExponentBelow", Raw(1.0, 0), Raw(-(1.0 - 0x1p-40), 0), 0x1p32, -1},
                      Binary{"CancelsToZero", Raw(1.5, 7), Raw(-1.5, 7), 0.0, 0},
                      Binary{"CancelsAcrossOnePower", Raw(-3.0, -2), Raw(0x1p-71, -1), -1.0, -2}),
    CaseName<Binary>);

class XdoubleProduct : public ::testing::TestWithParam<Binary> {};
TEST_P(XdoubleProduct, Exact) {
  const Binary& c = GetParam();
  EXPECT_TRUE(Same(c.a * c.b, c.mantissa, c.exponent));
}
// Products at the corners of the window need one scaling: 2^36 * 2^36 = 2^72 becomes 1 with the
// exponent raised from 4 to 5, and 2^-72 becomes 1 with it lowered from -1 to -2. The last two
// cases land exactly on the largest and smallest accepted exponents without throwing.
INSTANTIATE_TEST_SUITE_P(
    Cases, XdoubleProduct,
    ::testing::Values(Binary{"Plain", Raw(3.0, 2), Raw(-0.5, -7), -1.5, -5},
                      Binary{"TopOfTheWindow", Raw(0x1p36, 0), Raw(0x1p36, 4), 1.0, 5},
                      Binary{"BottomOfTheWindow", Raw(0x1p-36, -1), Raw(0x1p-36, 0), 1.0, -2},
                      Binary{"ZeroGetsExponentZero", Raw(0.0, 0), Raw(2.0, 100), 0.0, 0},
                      Binary{"LargestExponent", Raw(1.0, topExponent - 1), Raw(2.0, 1), 2.0, topExponent},
                      Binary{"SmallestExponent", Raw(1.0, -topExponent + 1), Raw(2.0, -1), 2.0,
                             -topExponent}),
    CaseName<Binary>);

// The starting z, the two factors, and the fields z must hold afterwards.
struct Fused {
  const char* name;
  xdouble z, b, c;
  double mantissa;
  std::int32_t exponent;
};
std::ostream& operator<<(std::ostream& stream, const Fused& c) { return stream << c.name; }

class XdoubleAddProduct : public ::testing::TestWithParam<Fused> {};
TEST_P(XdoubleAddProduct, Exact) {
  const Fused& c = GetParam();
  // AddProduct writes its result into z, and the case itself is const.
  xdouble z = c.z;
  AddProduct(z, c.b, c.c);
  EXPECT_TRUE(Same(z, c.mantissa, c.exponent));
}
// A branch is picked by comparing z's exponent with b.exponent + c.exponent. ProductOnePowerBelow
// has raw product 2^20 at exponent 2 against z at 3, so 2^-52 is added. ProductOnePowerAbove
// scales z instead: 2^30 * 2^-72 = 2^-42. IntoZero has nothing to add to and only normalises: 2^60
// at exponent 5 becomes 2^-12 at 6. SameRawExponent starts from a z that is not normal, since 2^40
// is above the bound.
INSTANTIATE_TEST_SUITE_P(
    Branches, XdoubleAddProduct,
    ::testing::Values(
        Fused{"ZeroProductLeavesZ", Raw(1.25, 9), Raw(0.0, 0), Raw(3.0, 4), 1.25, 9},
        Fused{"IntoZero", Raw(0.0, 0), Raw(0x1p30, 2), Raw(0x1p30, 3), 0x1p-12, 6},
        Fused{"SameRawExponent", Raw(0x1p40, 0), Raw(0x1p30, 0), Raw(0x1p30, 0), (0x1p60 + 0x1p40) * 0x1p-72,
              1},
        Fused{"ProductOnePowerBelow", Raw(0x1p-30, 3), Raw(0x1p10, 1), Raw(0x1p10, 1), 0x1p-30 + 0x1p-52, 3},
        Fused{"ProductTwoPowersBelow", Raw(2.0, 3), Raw(1.0, 0), Raw(1.0, 1), 2.0, 3},
        Fused{"ProductOnePowerAbove", Raw(0x1p30, 0), Raw(0x1p-10, 0), Raw(0x1p-10, 1), 0x1p-20 + 0x1p-42, 1},
        Fused{"ProductTwoPowersAbove", Raw(3.0, 0), Raw(1.0, 1), Raw(5.0, 1), 5.0, 2},
        // The drop decision is taken on the raw exponent. z + (b*c) would give
        // (1 + 2^-36, 1) here: the normalised product (1, 1) is only one power
        // above z, but its raw exponent 2 is two.
        Fused{"DropsZOnTheRawExponent", Raw(0x1p36, 0), Raw(0x1p-36, 1), Raw(0x1p-36, 1), 1.0, 1},
        // z + (b*c) would give (2^-36 + 2^-72, 2): the raw exponent 0 is two
        // powers below z, the normalised product (1, 1) only one.
        Fused{"DropsTheProductOnTheRawExponent", Raw(0x1p-36, 2), Raw(0x1p36, 0), Raw(0x1p36, 0), 0x1p-36,
              2}),
    CaseName<Fused>);

TEST(Xdouble, AddProductDiffersFromSumOfNormalisedProduct) {
  // The two rules above, side by side: the fused form is not a shorthand.
  xdouble z = Raw(0x1p36, 0);
  const xdouble b = Raw(0x1p-36, 1);
  // Must be computed before AddProduct overwrites z. Here b * b is normalised first, from 2^-72 at
  // exponent 2 to 1 at exponent 1, so z is one power below and still contributes 2^-36.
  const xdouble viaSum = z + b * b;
  AddProduct(z, b, b);
  EXPECT_TRUE(Same(viaSum, 1.0 + 0x1p-36, 1));
  EXPECT_TRUE(Same(z, 1.0, 1));
}

// log2 of x's size, for sizes far beyond a double's range.
double Log2Size(double mantissa, std::int32_t exponent) {
  // Adding logarithms avoids forming the value itself: mantissa 1 at exponent 20 is 2^1440, above
  // the largest double, yet its logarithm is simply 1440.
  return std::log2(std::fabs(mantissa)) + 72.0 * exponent;
}

// What AddProduct(z, b, c) dropped, relative to what it kept, as log2; -inf
// when it added both sides (exponents at most one power apart). A dropped
// side leaves the other as the result, unrounded.
double DroppedLog2(const xdouble& z, const xdouble& b, const xdouble& c) {
  // z and the raw product must be nonzero: AddProduct handles zeros before it compares exponents,
  // and log2 of zero would be -infinity.
  xdouble result = z;
  AddProduct(result, b, c);
  const double rawProduct = b.mantissa * c.mantissa;
  const std::int32_t productExponent = b.exponent + c.exponent;
  const double product = Log2Size(rawProduct, productExponent), kept = Log2Size(z.mantissa, z.exponent);
  // The same condition as AddProduct's early return, z.exponent > pe + 1, so z must come back
  // unchanged.
  if (z.exponent >= productExponent + 2) {
    EXPECT_TRUE(Same(result, z.mantissa, z.exponent));
    return product - kept;
  }
  if (productExponent >= z.exponent + 2) {
    // The product is the side that stays, but AddProduct stores it normalised, so the comparison
    // needs the normalised form.
    const xdouble alone = xdouble_detail::Normalised(rawProduct, productExponent);
    EXPECT_TRUE(Same(result, alone.mantissa, alone.exponent));
    // The roles are swapped in this branch: `kept` holds z's size, and z is the side that was
    // dropped.
    return kept - product;
  }
  return -infinity;
}

TEST(Xdouble, AddProductDropsNoMoreThanItsBound) {
  // Multipliers across the normal range of mantissas, and the gap weights of
  // a partition function (e^(-12), e^(-1), e^(-240)) as the kernels compute them.
  const xdouble multipliers[] = {Raw(0x1p-36, 0),     Raw(0x1.8p-20, -1), Raw(0.75, 3),
                                 Raw(1.0, 0),         Raw(0x1.4p7, 2),    Raw(0x1p36, -4),
                                 ExpToXdouble(-12.0), ExpToXdouble(-1.0), ExpToXdouble(-240.0)};
  // The fixed starting state makes every run draw the same sequence, so a failure can be repeated.
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  const auto uniform = [&state] {  // in [0, 1)
    state = state * 6364136223846793005u + 1442695040888963407u;
    // Shifting by 11 leaves 53 bits, as many as a double's mantissa holds, so the conversion is
    // exact and the result stays below 1.
    return static_cast<double>(state >> 11) * 0x1p-53;
  };
  const auto normal = [&](std::int32_t exponent) {  // a random normal value of that exponent
    // The random part is the power of two, from -36 up to 36, so small and large mantissas are
    // equally likely; drawing the mantissa itself evenly would almost never give a small one.
    return Raw(std::exp2(72.0 * uniform() - 36.0), exponent);
  };
  for (const xdouble& b : multipliers) {
    // (the logarithms round: a margin far below any factor the bound could be off by)
    const double bound = std::log2(AddProductDropBound(b)) + 1e-12;
    SCOPED_TRACE(testing::Message() << std::hexfloat << b.mantissa << ", " << b.exponent);
    // A normal multiplier has a mantissa between 2^-36 and 2^36, so neither mu * 2^-72 nor 2^-72 /
    // mu can exceed 2^-36.
    EXPECT_LE(AddProductDropBound(b), 0x1p-36);
    // The extremes: the largest product two powers below the smallest z,
    // and the smallest product two powers above the largest z. One of them
    // reaches the bound.
    const double productDropped = DroppedLog2(Raw(0x1p-36, 5), b, Raw(0x1p36, 3 - b.exponent));
    // Subtracting b.exponent cancels it, so the raw product has exponent 7 against z's 5. The
    // dropped share is 2^36 * 2^360 / (mu * 2^-36 * 2^504) = 2^-72 / mu, while the case above
    // gives mu * 2^-72. For b with mantissa 0.75, this one is the larger, about 2^-71.585.
    const double zDropped = DroppedLog2(Raw(0x1p36, 5), b, Raw(0x1p-36, 7 - b.exponent));
    EXPECT_LE(productDropped, bound);
    EXPECT_LE(zDropped, bound);
    // `bound` already includes the 1e-12 margin, so the tolerance has to be wider than that.
    EXPECT_NEAR(std::max(productDropped, zDropped), bound, 2e-12);
    for (int k = 0; k < 2000; ++k) {
      // Truncation gives 0 to 6, so the distance runs from -3 to 3. Only distances of two or three
      // drop a side; the others return -infinity, which satisfies any bound.
      const std::int32_t apart = static_cast<std::int32_t>(uniform() * 7) - 3;  // pe - z.exponent
      const xdouble z = normal(0), c = normal(apart - b.exponent);
      EXPECT_LE(DroppedLog2(z, b, c), bound);
    }
  }
  EXPECT_EQ(AddProductDropBound(xdouble()), 0.0);
}

TEST(Xdouble, LogBound) {
  // An exact comparison: ExpToXdouble and log both use this constant, so a change in its last bit
  // could change their results.
  EXPECT_EQ(LogBound(), 49.90659700031606);
  volatile double base = 0x1p72;  // evaluated at run time, not folded
  EXPECT_EQ(LogBound(), std::log(base));
  EXPECT_EQ(LogBound(), LogBound());
}

TEST(Xdouble, ExpAndLogKnownValues) {
  EXPECT_TRUE(Same(ExpToXdouble(0.0), 1.0, 0));
  // 1000 / 49.9066 is about 20.04, so k = 20 and the remainder is about 1.868, whose exponential
  // is 6.4757.
  const xdouble thousand = ExpToXdouble(1000.0);
  EXPECT_EQ(thousand.exponent, 20);
  EXPECT_NEAR(thousand.mantissa, 6.4757, 1e-4);
  EXPECT_NEAR(log(thousand), 1000.0, 1e-12);
  EXPECT_EQ(log(xdouble(1.0)), 0.0);
  // ln(1) is exactly 0, so only the exponent term remains and the comparison can be exact.
  EXPECT_EQ(log(Raw(1.0, 3)), 3 * LogBound());
  const xdouble eleven = ExpToXdouble(11.0);
  EXPECT_EQ(eleven.exponent, 0);
  // With k = 0 the argument is still divided by LogBound() and multiplied back, which may change
  // its last bits. The expected value repeats both steps, because std::exp(11.0) need not match
  // exactly.
  EXPECT_EQ(eleven.mantissa, std::exp(11.0 / LogBound() * LogBound()));
}

TEST(Xdouble, ExpAndLogAcrossTheWholeRange) {
  // Both signs, from 1e-300 up to the edge of the exponent range, ten points a decade.
  const double edge = 268435455.4 * LogBound();
  // At the edge, 268435455.4 + 0.5 rounds down to 268435455, the largest exponent accepted; the
  // negative side mirrors it.
  for (int sign : {1, -1}) {
    // The factor is the tenth root of 10.
    for (double magnitude = 1e-300; magnitude < edge; magnitude *= 1.2589254117941673) {
      const double v = sign * magnitude;
      const xdouble x = ExpToXdouble(v);
      ASSERT_TRUE(IsNormal(x)) << v;
      // Stops the test before log is called, which throws for a mantissa that is not positive.
      ASSERT_GT(x.mantissa, 0.0) << v;
      // The tolerance is absolute for magnitudes up to 1 and relative above. At v = 1e-300 the
      // exponential rounds to 1 and the logarithm gives 0, so no relative tolerance could hold
      // there.
      ASSERT_NEAR(log(x), v, 1e-15 * std::fmax(1.0, magnitude)) << v;
    }
    // The loop stops short of the edge, so the edge is checked separately, with its exact
    // exponent.
    const xdouble x = ExpToXdouble(sign * edge);
    EXPECT_EQ(x.exponent, sign * topExponent);
    EXPECT_NEAR(log(x), sign * edge, 1e-15 * edge);
  }
}

TEST(Xdouble, ExpAgreesWithTheDoubleExponential) {
  // Between -700 and 700 the exponential is a normal double, so both forms can be compared. Steps
  // of 0.25 are exact in binary, so v gathers no rounding error and the sweep includes 700.
  for (double v = -700.0; v <= 700.0; v += 0.25) {
    const xdouble x = ExpToXdouble(v);
    const double value = std::ldexp(x.mantissa, 72 * x.exponent);
    // The ratio is compared because the values span some 600 decimal orders of magnitude.
    ASSERT_NEAR(value / std::exp(v), 1.0, 1e-13) << v;
  }
}

TEST(Xdouble, RangeErrors) {
  EXPECT_EQ(RangeErrorOf([&] { Raw(1.0, topExponent) * Raw(1.0, 1); }), "xdouble: overflow");
  EXPECT_EQ(RangeErrorOf([&] { Raw(1.0, -topExponent) * Raw(1.0, -1); }), "xdouble: underflow");
  // The shared exponent is still accepted; it is the scaling of the sum 2^37 that raises it to
  // 2^28.
  EXPECT_EQ(RangeErrorOf([&] { Raw(0x1p36, topExponent) + Raw(0x1p36, topExponent); }), "xdouble: overflow");
  // Subtraction can underflow too: the difference 2^-40 has to be scaled up, which lowers the
  // exponent to -2^28.
  EXPECT_EQ(RangeErrorOf([&] { Raw(1.0, -topExponent) + Raw(-(1.0 - 0x1p-40), -topExponent); }),
            "xdouble: underflow");
  EXPECT_EQ(RangeErrorOf([&] {
              xdouble z;
              AddProduct(z, Raw(1.0, topExponent), Raw(1.0, 1));
            }),
            "xdouble: overflow");
}

TEST(Xdouble, ExpRangeEnds) {
  // Halves round up, so at this point k would reach 2^28 on the positive side but only -268435455
  // on the negative one. The factor 1 + 1e-15 used below moves both arguments clearly past the
  // half, beyond the rounding of the division.
  const double top = 268435455.5 * LogBound();
  EXPECT_EQ(ExpToXdouble(268435455.4 * LogBound()).exponent, topExponent);
  EXPECT_EQ(ExpToXdouble(-268435455.4 * LogBound()).exponent, -topExponent);
  EXPECT_EQ(RangeErrorOf([&] { ExpToXdouble(top * (1 + 1e-15)); }), "xdouble: overflow");
  EXPECT_EQ(RangeErrorOf([&] { ExpToXdouble(-top * (1 + 1e-15)); }), "xdouble: underflow");
  // An infinite argument needs no check of its own: k is then infinite too and fails the
  // comparison with the limit.
  EXPECT_EQ(RangeErrorOf([&] { ExpToXdouble(infinity); }), "xdouble: overflow");
  EXPECT_EQ(RangeErrorOf([&] { ExpToXdouble(-infinity); }), "xdouble: underflow");
  // NaN would pass both range comparisons, as each is false for it, so ExpToXdouble tests for it
  // first.
  EXPECT_EQ(RangeErrorOf([&] { ExpToXdouble(std::numeric_limits<double>::quiet_NaN()); }),
            "xdouble: exponential of NaN");
}

// Infinity minus infinity is NaN, and so is NaN minus itself, so the constructor's single test d -
// d == 0 rejects all three values before normalising.
TEST(Xdouble, NonFiniteConversion) {
  for (double d : {infinity, -infinity, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(RangeErrorOf([&] { xdouble{d}; }), "double to xdouble conversion: non finite value") << d;
}

// Zero is rejected like a negative number, so log throws where std::log would return -infinity.
TEST(Xdouble, LogOfNonPositive) {
  EXPECT_EQ(RangeErrorOf([&] { log(xdouble()); }), "log(xdouble): argument must be positive");
  EXPECT_EQ(RangeErrorOf([&] { log(xdouble(-2.0)); }), "log(xdouble): argument must be positive");
}
