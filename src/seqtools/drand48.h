#ifndef VELLICOR_SEQTOOLS_DRAND48_H
#define VELLICOR_SEQTOOLS_DRAND48_H

// The 48-bit linear congruential source of the drand48 family: our own copy of
// erand48 (X <- 0x5DEECE66D * X + 0xB mod 2^48, result X / 2^48), so the
// stream is the same on every C library and no global state is touched.
// Passed by reference wherever draws are made; copying copies the position.

#include <cstdint>

class DRand48 {
 public:
  // The srand48 seeding rule: state words 0x330e, low 16 bits, high 16 bits.
  explicit DRand48(std::uint32_t seed)
      : state{0x330e, static_cast<std::uint16_t>(seed & 0xffffu), static_cast<std::uint16_t>(seed >> 16)} {}

  // A double uniformly distributed in [0, 1); advances the state one step.
  double Next() {
    std::uint64_t x = (std::uint64_t{state[2]} << 32) | (std::uint64_t{state[1]} << 16) | state[0];
    x = (multiplier * x + addend) & mask48;
    state[0] = static_cast<std::uint16_t>(x);
    state[1] = static_cast<std::uint16_t>(x >> 16);
    state[2] = static_cast<std::uint16_t>(x >> 32);
    return static_cast<double>(x) * 0x1p-48;  // 48 bits fit a double: exact
  }

  std::uint16_t state[3];  // least significant word first, as erand48 keeps it

 private:
  static constexpr std::uint64_t multiplier = 0x5DEECE66DULL;
  static constexpr std::uint64_t addend = 0xB;
  static constexpr std::uint64_t mask48 = (std::uint64_t{1} << 48) - 1;
};

#endif
