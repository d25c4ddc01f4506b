#ifndef VELLICOR_ALIGN_INTERNAL_SIMD_TARGETS_H
#define VELLICOR_ALIGN_INTERNAL_SIMD_TARGETS_H

// What the SIMD kernels (written with Highway's headers, compiled once per
// instruction set) need at run time, without Highway's library: which of
// Highway's x86 targets this processor runs, and aligned arrays. Highway's
// library measures its timer when it loads, which cost every run of the
// program a few hundred microseconds of start-up, more than scoring two
// proteins; so the kernels choose their target with this instead.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

// The Highway target bits (HWY_SSSE3, HWY_SSE4, HWY_AVX2, HWY_AVX3,
// HWY_AVX3_DL, and the portable HWY_EMU128 and HWY_SCALAR) this processor and
// its system run, asked once per process; thread-safe. The feature groups are
// Highway's own for each target; __builtin_cpu_supports checks too that the
// system saves the vector registers. Off x86 only the portable targets.
std::int64_t ProcessorSimdTargets();

struct AlignedFree {
  void operator()(void* block) const { std::free(block); }
};
template <typename T>
using AlignedArray = std::unique_ptr<T[], AlignedFree>;

// `count` uninitialised values starting on a 64-byte boundary (the widest
// vector's); std::bad_alloc when the memory is not there.
template <typename T>
AlignedArray<T> AllocateAlignedArray(std::size_t count) {
  constexpr std::size_t alignment = 64;
  const std::size_t bytes = (count * sizeof(T) + alignment - 1) / alignment * alignment;
  void* block = std::aligned_alloc(alignment, bytes == 0 ? alignment : bytes);
  if (block == nullptr) throw std::bad_alloc();
  return AlignedArray<T>(static_cast<T*>(block));
}

#endif
