#ifndef VELLICOR_EXTENDED_RANGE_XDOUBLE_TESTING_H
#define VELLICOR_EXTENDED_RANGE_XDOUBLE_TESTING_H

// For tests: the line of the XdoubleRangeError that `statement` throws, or
// "no error" when it returns normally.

#include <string>

#include "extended_range/xdouble.h"

template <typename Statement>
std::string RangeErrorOf(Statement statement) {
  try {
    statement();
  } catch (const XdoubleRangeError& error) {
    return error.Message();
  }
  return "no error";
}

#endif
