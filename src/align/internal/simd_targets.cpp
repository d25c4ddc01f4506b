#include "align/internal/simd_targets.h"

#include <hwy/detect_targets.h>

#if HWY_ARCH_ARM_A64 && defined(__linux__)
#include <sys/auxv.h>
#endif

namespace {
#if HWY_ARCH_X86
// Features whose names not every compiler's __builtin_cpu_supports knows
// (clang 14, of the fuzz builds, knows neither): there F16C, which every
// processor with AVX2 has, is taken for granted, and the AVX3_DL extras for
// absent, so those builds use AVX3 at most.
bool HasF16c() {
#if defined(__clang__)
  return true;
#else
  return __builtin_cpu_supports("f16c");
#endif
}
bool HasAvx3DlExtras() {
#if defined(__clang__)
  return false;
#else
  return __builtin_cpu_supports("avx512vnni") && __builtin_cpu_supports("vpclmulqdq") &&
         __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("vaes") && __builtin_cpu_supports("avx512bitalg") &&
         __builtin_cpu_supports("avx512vpopcntdq");
#endif
}
#endif

std::int64_t ProcessorTargetsAsked() {
  std::int64_t targets = HWY_SCALAR | HWY_EMU128;
#if HWY_ARCH_X86
  __builtin_cpu_init();
  const bool ssse3 = __builtin_cpu_supports("ssse3");
  const bool sse4 = ssse3 && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2") &&
                    __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("aes");
  const bool avx2 = sse4 && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
                    __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                    __builtin_cpu_supports("fma") && HasF16c();
  const bool avx3 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                    __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
  const bool avx3dl = avx3 && HasAvx3DlExtras();
  if (ssse3) targets |= HWY_SSSE3;
  if (sse4) targets |= HWY_SSE4;
  if (avx2) targets |= HWY_AVX2;
  if (avx3) targets |= HWY_AVX3;
  if (avx3dl) targets |= HWY_AVX3_DL;
#elif HWY_ARCH_ARM_A64
  targets |= HWY_NEON;  // every 64-bit Arm processor has it
#if defined(__linux__)
  // The kernel's feature bits (asm/hwcap.h): SVE in AT_HWCAP, SVE2 in AT_HWCAP2.
  constexpr unsigned long hwcapSve = 1ul << 22, hwcap2Sve2 = 1ul << 1;
  if ((getauxval(AT_HWCAP) & hwcapSve) != 0) {
    targets |= HWY_SVE;
    if ((getauxval(AT_HWCAP2) & hwcap2Sve2) != 0) targets |= HWY_SVE2;
  }
#endif
#endif
  return targets;
}

}  // namespace

std::int64_t ProcessorSimdTargets() {
  static const std::int64_t targets = ProcessorTargetsAsked();
  return targets;
}
