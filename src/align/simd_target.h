#ifndef VELLICOR_ALIGN_SIMD_TARGET_H
#define VELLICOR_ALIGN_SIMD_TARGET_H

// The instruction sets a kernel family can run its lanes on, as the tests and
// benchmarks that compare them name and force them.

#include <cstdint>
#include <sstream>
#include <string>

#include "exceptions/exception_base.h"

// `id` is the SIMD library's bit for the instruction set, `name` a short name
// such as "AVX2", or "EMU128" and "SCALAR" for the portable builds (plain C++
// on arrays of lanes).
struct SimdTarget {
  std::int64_t id;
  std::string name;
};

// "No word kernel for target 1234": a forced target that the family was not
// built for, or that this processor does not run.
class UnknownSimdTarget : public ExceptionBase {
 public:
  UnknownSimdTarget(const char* family, std::int64_t id) {
    std::stringstream text;
    text << "No " << family << " kernel for target " << id;
    SetMessage(text);
  }
};

#endif
