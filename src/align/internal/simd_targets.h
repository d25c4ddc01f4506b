#ifndef VELLICOR_ALIGN_INTERNAL_SIMD_TARGETS_H
#define VELLICOR_ALIGN_INTERNAL_SIMD_TARGETS_H

// What the SIMD kernels (compiled once per instruction set) need at run
// time, without Highway's library: which of Highway's targets this processor
// runs, one dispatch through a table of the builds, and aligned arrays.
// Highway's library measures its timer when it loads, which cost every run of
// the program a few hundred microseconds of start-up, more than scoring two
// proteins; so the kernels choose their target with this instead of
// HWY_DYNAMIC_DISPATCH.
//
// The one dispatch idiom of every kernel family: a kernel compiled once per
// target by Highway's foreach_target.h lists its builds with
//   const SimdEntry<Kernel> table[] = VELLICOR_SIMD_TABLE(KernelName);
// (internal/simd_table.h, in the file's HWY_ONCE part), a kernel built by
// hand for some instruction sets lists them the same way, and every caller
// runs SimdBest(table) (chosen once per process), or SimdOn(table, id) for a
// target that tests and benchmarks force, listed by SimdTargetsOf(table).

#include <hwy/targets.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "align/simd_target.h"

// The Highway target bits this processor and its system run, asked once per
// process; thread-safe. Always the portable HWY_EMU128 and HWY_SCALAR; on
// x86 HWY_SSSE3, HWY_SSE4, HWY_AVX2, HWY_AVX3 and HWY_AVX3_DL, each with
// Highway's own feature group read from CPUID (and XGETBV: the system must
// save the vector registers); on 64-bit Arm HWY_NEON, and HWY_SVE
// and HWY_SVE2 where the kernel reports them; on other processors only the
// portable targets.
std::int64_t ProcessorSimdTargets();

#if HWY_ARCH_X86
// The same from CPUID queries of its own, what ProcessorSimdTargets asks
// where glibc does not hand out its copy of the feature bits; for tests.
std::int64_t X86TargetsFromCpuid();
#endif

// One build of a kernel: Highway's bit for its target, and the kernel, null
// where the file was not built for that target. A table lists them best
// first.
template <typename Kernel>
struct SimdEntry {
  std::int64_t target;
  Kernel kernel;
};

// The builds of `table` this processor runs, best first.
template <typename Kernel, std::size_t size>
std::vector<SimdTarget> SimdTargetsOf(const SimdEntry<Kernel> (&table)[size]) {
  std::vector<SimdTarget> targets;
  for (const SimdEntry<Kernel>& entry : table)
    if (entry.kernel != nullptr && (ProcessorSimdTargets() & entry.target) != 0)
      targets.push_back({entry.target, hwy::TargetName(entry.target)});
  return targets;
}

// The best build of `table` this processor runs (a table holds a portable
// one, which every processor runs), with its target.
template <typename Kernel, std::size_t size>
const SimdEntry<Kernel>& SimdBestEntry(const SimdEntry<Kernel> (&table)[size]) {
  for (const SimdEntry<Kernel>& entry : table)
    if (entry.kernel != nullptr && (ProcessorSimdTargets() & entry.target) != 0) return entry;
  std::abort();  // a table without a portable build
}

template <typename Kernel, std::size_t size>
Kernel SimdBest(const SimdEntry<Kernel> (&table)[size]) {
  return SimdBestEntry(table).kernel;
}

// Whether the best build has lanes at all: the portable one-lane HWY_SCALAR
// build is slower than a family's scalar kernel.
template <typename Kernel, std::size_t size>
bool SimdLanesPay(const SimdEntry<Kernel> (&table)[size]) {
  return SimdBestEntry(table).target != HWY_SCALAR;
}

// The build of `table` for target `id`, forced; throws UnknownSimdTarget
// (naming `family`) when there is none or this processor does not run it.
template <typename Kernel, std::size_t size>
const SimdEntry<Kernel>& SimdEntryOn(const SimdEntry<Kernel> (&table)[size], std::int64_t id,
                                     const char* family) {
  for (const SimdEntry<Kernel>& entry : table)
    if (entry.target == id && entry.kernel != nullptr && (ProcessorSimdTargets() & id) != 0) return entry;
  throw UnknownSimdTarget(family, id);
}

template <typename Kernel, std::size_t size>
Kernel SimdOn(const SimdEntry<Kernel> (&table)[size], std::int64_t id, const char* family) {
  return SimdEntryOn(table, id, family).kernel;
}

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
