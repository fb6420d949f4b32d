/*
 * Steps a seed kept below 2^24, which a float holds exactly, so the fractions run from 0 to just
 * under 1.
 */
#include "console/random.h"

#include "console/bits.h"

namespace nova {

namespace {
constexpr std::uint32_t modulus = 1u << 24;
}

void RandomSource::advance() {
  seed_ = static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed_) * 16598013u + 12820163u) % modulus);
}

float RandomSource::fraction() const { return static_cast<float>(seed_) / static_cast<float>(modulus); }

float RandomSource::next(float x) {
  if (x < 0) {
    const auto b = bitCast<std::uint32_t>(x);
    // Adds the top 8 bits to the low 24, wrapping: -1 is 0xBF800000 and gives 0x8000BF.
    seed_ = ((b % modulus) + (b / modulus)) % modulus;
  }
  if (x != 0) advance();
  return fraction();
}

void RandomSource::reseed(double v) {
  const auto b = bitCast<std::uint64_t>(v);
  const std::uint32_t w2 = (b >> 32) & 0xFFFF;
  const std::uint32_t w3 = (b >> 48) & 0xFFFF;
  seed_ = (((w2 ^ w3) & 0xFFFF) << 8) | (seed_ & 0xFF);
}

}  // namespace nova
