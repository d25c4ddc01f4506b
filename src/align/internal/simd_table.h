// VELLICOR_SIMD_TABLE(Kernel): the initialiser of the SimdEntry table
// (simd_targets.h) of a kernel compiled once per target by Highway's
// foreach_target.h, best target first, null for the targets this file was
// not built for. Include it after <hwy/highway.h>, in the file's HWY_ONCE
// part, and use it in the namespace that holds the per-target namespaces
// (N_AVX2, N_SSE4, ...). No include guard: each such file includes it once.

#if HWY_TARGETS & HWY_EMU128
#define VELLICOR_CHOOSE_EMU128(KERNEL) &N_EMU128::KERNEL
#else
#define VELLICOR_CHOOSE_EMU128(KERNEL) nullptr
#endif
#if HWY_TARGETS & HWY_SCALAR
#define VELLICOR_CHOOSE_SCALAR(KERNEL) &N_SCALAR::KERNEL
#else
#define VELLICOR_CHOOSE_SCALAR(KERNEL) nullptr
#endif

#define VELLICOR_SIMD_TABLE(KERNEL)                                                                 \
  {                                                                                                 \
    {HWY_AVX3_DL, HWY_CHOOSE_AVX3_DL(KERNEL)}, {HWY_AVX3, HWY_CHOOSE_AVX3(KERNEL)},                 \
        {HWY_AVX2, HWY_CHOOSE_AVX2(KERNEL)}, {HWY_SSE4, HWY_CHOOSE_SSE4(KERNEL)},                   \
        {HWY_SSSE3, HWY_CHOOSE_SSSE3(KERNEL)}, {HWY_SVE2, HWY_CHOOSE_SVE2(KERNEL)},                 \
        {HWY_SVE, HWY_CHOOSE_SVE(KERNEL)}, {HWY_NEON, HWY_CHOOSE_NEON(KERNEL)},                     \
        {HWY_PPC8, HWY_CHOOSE_PPC8(KERNEL)}, {HWY_WASM, HWY_CHOOSE_WASM(KERNEL)},                   \
        {HWY_EMU128, VELLICOR_CHOOSE_EMU128(KERNEL)}, {HWY_SCALAR, VELLICOR_CHOOSE_SCALAR(KERNEL)}, \
  }
