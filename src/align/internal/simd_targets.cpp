#include "align/internal/simd_targets.h"

#include <hwy/detect_targets.h>

#if HWY_ARCH_ARM_A64 && defined(__linux__)
#include <sys/auxv.h>
#endif

#if HWY_ARCH_X86
#include <cpuid.h>
// The header is C (its functions return _Bool, which clang's C++ does not
// take): clang builds (the fuzz targets) ask CPUID themselves.
#if defined(__GLIBC__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define VELLICOR_X86_FROM_GLIBC 1
#endif
#endif

namespace {
#if HWY_ARCH_X86
// The processor's features that Highway's x86 targets need, each false where
// the system does not save its registers, as the compiler's check has it. Under
// a hypervisor every CPUID traps to it (about 6 us each on the VMs
// measured): the compiler's __builtin_cpu_supports asks a dozen leaves in a
// start-up constructor, more than 0.1 ms of every run. glibc (2.33 and
// later) has asked them already when it loaded, and hands out its copy;
// elsewhere three CPUID queries and one XGETBV.
struct X86Features {
  bool ssse3 = false, sse41 = false, sse42 = false, pclmulqdq = false, aes = false;
  bool avx = false, fma = false, f16c = false, bmi1 = false, avx2 = false, bmi2 = false;
  bool avx512f = false, avx512dq = false, avx512bw = false, avx512vl = false;
  bool avx512vbmi = false, avx512vbmi2 = false, vaes = false, vpclmulqdq = false;
  bool avx512vnni = false, avx512bitalg = false, avx512vpopcntdq = false;
};

#if defined(VELLICOR_X86_FROM_GLIBC)
// glibc's "active" features: the processor has them and the system saves
// their registers.
X86Features X86FeaturesFromGlibc() {
  X86Features has;
  has.ssse3 = CPU_FEATURE_ACTIVE(SSSE3);
  has.sse41 = CPU_FEATURE_ACTIVE(SSE4_1);
  has.sse42 = CPU_FEATURE_ACTIVE(SSE4_2);
  has.pclmulqdq = CPU_FEATURE_ACTIVE(PCLMULQDQ);
  has.aes = CPU_FEATURE_ACTIVE(AES);
  has.avx = CPU_FEATURE_ACTIVE(AVX);
  has.fma = CPU_FEATURE_ACTIVE(FMA);
  has.f16c = CPU_FEATURE_ACTIVE(F16C);
  has.bmi1 = CPU_FEATURE_ACTIVE(BMI1);
  has.avx2 = CPU_FEATURE_ACTIVE(AVX2);
  has.bmi2 = CPU_FEATURE_ACTIVE(BMI2);
  has.avx512f = CPU_FEATURE_ACTIVE(AVX512F);
  has.avx512dq = CPU_FEATURE_ACTIVE(AVX512DQ);
  has.avx512bw = CPU_FEATURE_ACTIVE(AVX512BW);
  has.avx512vl = CPU_FEATURE_ACTIVE(AVX512VL);
  has.avx512vbmi = CPU_FEATURE_ACTIVE(AVX512_VBMI);
  has.avx512vbmi2 = CPU_FEATURE_ACTIVE(AVX512_VBMI2);
  has.vaes = CPU_FEATURE_ACTIVE(VAES);
  has.vpclmulqdq = CPU_FEATURE_ACTIVE(VPCLMULQDQ);
  has.avx512vnni = CPU_FEATURE_ACTIVE(AVX512_VNNI);
  has.avx512bitalg = CPU_FEATURE_ACTIVE(AVX512_BITALG);
  has.avx512vpopcntdq = CPU_FEATURE_ACTIVE(AVX512_VPOPCNTDQ);
  return has;
}
#endif

// The bits of Intel's and AMD's manuals: CPUID leaf 1 ECX, leaf 7 EBX and
// ECX; XGETBV's XCR0 for the registers the system saves.
X86Features X86FeaturesFromCpuid() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(0, eax, ebx, ecx, edx);
  const unsigned maxLeaf = eax;
  std::uint32_t leaf1Ecx = 0, leaf7Ebx = 0, leaf7Ecx = 0;
  if (maxLeaf >= 1) {
    __cpuid(1, eax, ebx, ecx, edx);
    leaf1Ecx = ecx;
  }
  if (maxLeaf >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    leaf7Ebx = ebx;
    leaf7Ecx = ecx;
  }
  std::uint64_t saved = 0;
  if ((leaf1Ecx >> 27 & 1) != 0) {  // OSXSAVE: XGETBV runs
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    saved = (std::uint64_t{high} << 32) | low;
  }
  const bool avxSaved = (saved & 0x6) == 0x6;       // XMM and YMM state
  const bool avx512Saved = (saved & 0xe6) == 0xe6;  // and the mask and ZMM state
  const auto bit = [](std::uint32_t word, int n) { return (word >> n & 1) != 0; };
  X86Features has;
  has.ssse3 = bit(leaf1Ecx, 9);
  has.sse41 = bit(leaf1Ecx, 19);
  has.sse42 = bit(leaf1Ecx, 20);
  has.pclmulqdq = bit(leaf1Ecx, 1);
  has.aes = bit(leaf1Ecx, 25);
  has.avx = avxSaved && bit(leaf1Ecx, 28);
  has.fma = avxSaved && bit(leaf1Ecx, 12);
  has.f16c = avxSaved && bit(leaf1Ecx, 29);
  has.bmi1 = bit(leaf7Ebx, 3);
  has.avx2 = avxSaved && bit(leaf7Ebx, 5);
  has.bmi2 = bit(leaf7Ebx, 8);
  has.avx512f = avx512Saved && bit(leaf7Ebx, 16);
  has.avx512dq = avx512Saved && bit(leaf7Ebx, 17);
  has.avx512bw = avx512Saved && bit(leaf7Ebx, 30);
  has.avx512vl = avx512Saved && bit(leaf7Ebx, 31);
  has.avx512vbmi = avx512Saved && bit(leaf7Ecx, 1);
  has.avx512vbmi2 = avx512Saved && bit(leaf7Ecx, 6);
  has.vaes = avxSaved && bit(leaf7Ecx, 9);
  has.vpclmulqdq = avxSaved && bit(leaf7Ecx, 10);
  has.avx512vnni = avx512Saved && bit(leaf7Ecx, 11);
  has.avx512bitalg = avx512Saved && bit(leaf7Ecx, 12);
  has.avx512vpopcntdq = avx512Saved && bit(leaf7Ecx, 14);
  return has;
}

// The Highway targets of the features `has` (each of Highway's x86 feature
// groups), with the portable ones.
std::int64_t X86TargetsOf(const X86Features& has) {
  std::int64_t targets = HWY_SCALAR | HWY_EMU128;
  const bool ssse3 = has.ssse3;
  const bool sse4 = ssse3 && has.sse41 && has.sse42 && has.pclmulqdq && has.aes;
  const bool avx2 = sse4 && has.avx && has.avx2 && has.bmi1 && has.bmi2 && has.fma && has.f16c;
  const bool avx3 = avx2 && has.avx512f && has.avx512vl && has.avx512dq && has.avx512bw;
  const bool avx3dl = avx3 && has.avx512vnni && has.vpclmulqdq && has.avx512vbmi && has.avx512vbmi2 &&
                      has.vaes && has.avx512bitalg && has.avx512vpopcntdq;
  if (ssse3) targets |= HWY_SSSE3;
  if (sse4) targets |= HWY_SSE4;
  if (avx2) targets |= HWY_AVX2;
  if (avx3) targets |= HWY_AVX3;
  if (avx3dl) targets |= HWY_AVX3_DL;
  return targets;
}
#endif

std::int64_t ProcessorTargetsAsked() {
#if HWY_ARCH_X86
#if defined(VELLICOR_X86_FROM_GLIBC)
  return X86TargetsOf(X86FeaturesFromGlibc());
#else
  return X86TargetsOf(X86FeaturesFromCpuid());
#endif
#else
  std::int64_t targets = HWY_SCALAR | HWY_EMU128;
#if HWY_ARCH_ARM_A64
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
#endif
}

}  // namespace

std::int64_t ProcessorSimdTargets() {
  static const std::int64_t targets = ProcessorTargetsAsked();
  return targets;
}

#if HWY_ARCH_X86
std::int64_t X86TargetsFromCpuid() { return X86TargetsOf(X86FeaturesFromCpuid()); }
#endif
