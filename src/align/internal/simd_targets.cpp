#include "align/internal/simd_targets.h"

#include <hwy/detect_targets.h>

#if HWY_ARCH_ARM_A64 && defined(__linux__)
#include <sys/auxv.h>
#endif

#if HWY_ARCH_X86
#include <cpuid.h>
#endif

namespace {
#if HWY_ARCH_X86
// The processor's feature bits straight from CPUID, three queries: under a
// hypervisor every CPUID traps to it (about 6 us each on the VMs measured),
// and the compiler's __builtin_cpu_supports runs its own start-up
// constructor that asks a dozen leaves, which cost every run of the program
// more than 0.1 ms. The register bits are Intel's and AMD's manuals' (CPUID
// leaves 1 and 7, XGETBV's XCR0); a feature whose registers the system does
// not save counts as absent, as the compiler's check has it.
struct X86Features {
  std::uint32_t leaf1Ecx = 0, leaf7Ebx = 0, leaf7Ecx = 0;
  std::uint64_t savedRegisters = 0;  // XCR0
};

X86Features AskX86Features() {
  X86Features features;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(0, eax, ebx, ecx, edx);
  const unsigned maxLeaf = eax;
  if (maxLeaf < 1) return features;
  __cpuid(1, eax, ebx, ecx, edx);
  features.leaf1Ecx = ecx;
  if (maxLeaf >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    features.leaf7Ebx = ebx;
    features.leaf7Ecx = ecx;
  }
  constexpr std::uint32_t osxsave = 1u << 27;
  if ((features.leaf1Ecx & osxsave) != 0) {
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    features.savedRegisters = (std::uint64_t{high} << 32) | low;
  }
  return features;
}

bool AllSet(std::uint64_t bits, std::uint64_t wanted) { return (bits & wanted) == wanted; }
constexpr std::uint32_t Bit(int n) { return 1u << n; }
#endif

std::int64_t ProcessorTargetsAsked() {
  std::int64_t targets = HWY_SCALAR | HWY_EMU128;
#if HWY_ARCH_X86
  const X86Features cpu = AskX86Features();
  // XMM and YMM state (bits 1, 2); for AVX-512 also the mask and ZMM state (5-7).
  const bool avxSaved = AllSet(cpu.savedRegisters, 0x6);
  const bool avx512Saved = AllSet(cpu.savedRegisters, 0xe6);
  // Leaf 1 ECX: PCLMULQDQ 1, SSSE3 9, FMA 12, SSE4.1 19, SSE4.2 20, AES 25,
  // AVX 28, F16C 29. Leaf 7 EBX: BMI1 3, AVX2 5, BMI2 8, AVX512F 16,
  // AVX512DQ 17, AVX512BW 30, AVX512VL 31. Leaf 7 ECX: AVX512VBMI 1,
  // AVX512VBMI2 6, VAES 9, VPCLMULQDQ 10, AVX512VNNI 11, AVX512BITALG 12,
  // AVX512VPOPCNTDQ 14.
  const bool ssse3 = AllSet(cpu.leaf1Ecx, Bit(9));
  const bool sse4 = ssse3 && AllSet(cpu.leaf1Ecx, Bit(19) | Bit(20) | Bit(1) | Bit(25));
  const bool avx2 = sse4 && avxSaved && AllSet(cpu.leaf1Ecx, Bit(28) | Bit(12) | Bit(29)) &&
                    AllSet(cpu.leaf7Ebx, Bit(5) | Bit(3) | Bit(8));
  const bool avx3 = avx2 && avx512Saved && AllSet(cpu.leaf7Ebx, Bit(16) | Bit(31) | Bit(17) | Bit(30));
  const bool avx3dl =
      avx3 && AllSet(cpu.leaf7Ecx, Bit(11) | Bit(10) | Bit(1) | Bit(6) | Bit(9) | Bit(12) | Bit(14));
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
