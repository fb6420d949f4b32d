// The bits of a value read as another type of the same size. std::bit_cast is missing from
// some standard libraries the game is built with, so this wraps the builtin both compilers have.
#pragma once

#include <type_traits>

namespace nova {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bitCast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace nova
