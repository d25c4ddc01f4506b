// The fuzz-build hook of the fatal path, in a binary of its own compiled with
// VELLICOR_FUZZING (the ordinary tests pin the exit with status 8): each
// range error throws XdoubleFatalError carrying the line the ordinary build
// writes, and writes nothing itself.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "extended_range/xdouble.h"

#ifndef VELLICOR_FUZZING
#error "this test is compiled with VELLICOR_FUZZING"
#endif

namespace {

xdouble Raw(double mantissa, std::int32_t exponent) {
  xdouble x;
  x.mantissa = mantissa;
  x.exponent = exponent;
  return x;
}

struct Case {
  const char* name;
  std::function<void()> operation;
  const char* message;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class XdoubleFuzzingHook : public ::testing::TestWithParam<Case> {};

TEST_P(XdoubleFuzzingHook, ThrowsTheLineInsteadOfExiting) {
  const Case& c = GetParam();
  ::testing::internal::CaptureStderr();
  std::string thrown;
  try {
    c.operation();
  } catch (const XdoubleFatalError& error) {
    thrown = error.message;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(thrown, c.message);
}

constexpr std::int32_t topExponent = (1 << 28) - 1;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    RangeErrors, XdoubleFuzzingHook,
    ::testing::Values(Case{"overflow", [] { Raw(1.0, topExponent) * Raw(1.0, 1); }, "xdouble: overflow"},
                      Case{"underflow", [] { Raw(1.0, -topExponent) * Raw(1.0, -1); }, "xdouble: underflow"},
                      Case{"nonFinite", [] { xdouble{nan}; },
                           "double to xdouble conversion: non finite value"},
                      Case{"expOfNan", [] { ExpToXdouble(nan); }, "xdouble: exponential of NaN"},
                      Case{"logOfZero", [] { log(xdouble()); }, "log(xdouble): argument must be positive"}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

}  // namespace
