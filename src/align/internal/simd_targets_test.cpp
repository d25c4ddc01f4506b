#include "align/internal/simd_targets.h"

#include <gtest/gtest.h>
#include <hwy/detect_targets.h>

// ProcessorSimdTargets reads CPUID itself; the compiler's own feature check
// (__builtin_cpu_supports, with its start-up constructor) is the independent
// oracle of every x86 group it reports.

TEST(ProcessorSimdTargets, AlwaysHasThePortableTargets) {
  EXPECT_NE(ProcessorSimdTargets() & HWY_SCALAR, 0);
  EXPECT_NE(ProcessorSimdTargets() & HWY_EMU128, 0);
}

#if HWY_ARCH_X86
TEST(ProcessorSimdTargets, AgreesWithTheCompilersFeatureCheck) {
  __builtin_cpu_init();
  const bool ssse3 = __builtin_cpu_supports("ssse3");
  const bool sse4 = ssse3 && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2") &&
                    __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("aes");
  bool avx2 = sse4 && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
              __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
              __builtin_cpu_supports("fma");
#if !defined(__clang__)  // clang 14 knows neither f16c nor the AVX3_DL extras
  avx2 = avx2 && __builtin_cpu_supports("f16c");
#endif
  const bool avx3 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                    __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
#if !defined(__clang__)
  const bool avx3dl = avx3 && __builtin_cpu_supports("avx512vnni") && __builtin_cpu_supports("vpclmulqdq") &&
                      __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
                      __builtin_cpu_supports("vaes") && __builtin_cpu_supports("avx512bitalg") &&
                      __builtin_cpu_supports("avx512vpopcntdq");
#endif
  // Both sources: glibc's copy of the bits, where the program takes it, and
  // the program's own CPUID queries, its way elsewhere.
  for (const std::int64_t targets : {ProcessorSimdTargets(), X86TargetsFromCpuid()}) {
    EXPECT_EQ((targets & HWY_SSSE3) != 0, ssse3);
    EXPECT_EQ((targets & HWY_SSE4) != 0, sse4);
    EXPECT_EQ((targets & HWY_AVX2) != 0, avx2);
    EXPECT_EQ((targets & HWY_AVX3) != 0, avx3);
#if !defined(__clang__)
    EXPECT_EQ((targets & HWY_AVX3_DL) != 0, avx3dl);
#endif
  }
}
#endif
