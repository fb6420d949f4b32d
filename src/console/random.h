// The 24-bit linear congruential source behind Console::random and its reseeding.
#pragma once

#include <cstdint>

namespace nova {

class RandomSource {
 public:
  static constexpr std::uint32_t initialSeed = 327680;

  // x > 0: the next fraction; x == 0: the current one again; x < 0: reseed from x's bits, then next.
  float next(float x);
  // Bits 8-23 of the seed become the XOR of bits 32-47 and 48-63 of v's pattern.
  void reseed(double v);
  std::uint32_t seed() const { return seed_; }

 private:
  void advance();
  float fraction() const;
  std::uint32_t seed_ = initialSeed;
};

}  // namespace nova
