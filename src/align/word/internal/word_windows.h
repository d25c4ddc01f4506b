#ifndef VELLICOR_ALIGN_WORD_INTERNAL_WORD_WINDOWS_H
#define VELLICOR_ALIGN_WORD_INTERNAL_WORD_WINDOWS_H

// A fold over a window sliding along a row of values, at a constant cost per
// value whatever the window's width, for the word kernels. The row is cut
// into blocks of the window's width; a window ending at p lies in p's block
// and the one before, so it is the fold of a suffix of the earlier block
// (formed right to left once per block) and a prefix of its own (formed left
// to right): three applications of `op` per value, no inverse needed.

#include <algorithm>
#include <cstddef>

// out[p] = in[max(0, p - width + 1)] op ... op in[p] for p < n, in that order
// of the operands (op associative); width >= 1. `suffix` holds n values of
// scratch. Each out[p] is formed from at most width - 1 applications of op.
template <typename Value, typename Op>
void SlidingFold(const Value* in, std::size_t n, std::size_t width, Value* out, Value* suffix, Op op) {
  for (std::size_t start = 0; start < n; start += width) {
    const std::size_t end = std::min(start + width, n);
    Value prefix = in[start];
    if (start == 0) {
      out[0] = prefix;
      for (std::size_t p = 1; p < end; ++p) out[p] = prefix = op(prefix, in[p]);
      continue;
    }
    suffix[start - 1] = in[start - 1];
    for (std::size_t x = start - 1; x-- > start - width;) suffix[x] = op(in[x], suffix[x + 1]);
    // A window ending at p < start + width - 1 begins at p - width + 1 in the
    // block before; the one ending at start + width - 1 is the whole block.
    if (width == 1) {
      out[start] = prefix;
      continue;
    }
    out[start] = op(suffix[start + 1 - width], prefix);
    const std::size_t joined = std::min(end, start + width - 1);
    for (std::size_t p = start + 1; p < joined; ++p) {
      prefix = op(prefix, in[p]);
      out[p] = op(suffix[p + 1 - width], prefix);
    }
    if (joined < end) out[joined] = op(prefix, in[joined]);
  }
}

#endif
