// Key texts as the game sees them: one character for a key that has one, or two
// characters (code 0, then the PC scan code) for a key that has none.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace nova::keys {

inline std::string extended(unsigned char scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
// NOLINTNEXTLINE(modernize-return-braced-init-list): {1, code} would be a text of two characters
inline std::string character(unsigned char code) { return std::string(1, static_cast<char>(code)); }

constexpr unsigned char enter = 13, escape = 27, backspace = 8, tab = 9, lineFeed = 10;
constexpr unsigned char ctrlB = 2, ctrlC = 3, ctrlE = 5, ctrlF = 6, ctrlK = 11, ctrlN = 14, ctrlR = 18,
                        ctrlT = 20, ctrlU = 21;

// PC scan codes of keys without a character (an enhanced keyboard's), alone and with Shift,
// Ctrl or Alt. F1-F10 and their shifted, Ctrl and Alt forms each run in order from the first.
namespace scan {
constexpr unsigned char ctrlAt = 3, altBackspace = 14, shiftTab = 15, altEnter = 28;
constexpr unsigned char firstLetterRow = 16, secondLetterRow = 30, thirdLetterRow = 44;  // Q, A, Z
constexpr unsigned char f1 = 59, f10 = 68, shiftF1 = 84, ctrlF1 = 94, altF1 = 104;
constexpr unsigned char f11 = 133, f12 = 134, shiftF11 = 135, shiftF12 = 136, ctrlF11 = 137, ctrlF12 = 138,
                        altF11 = 139, altF12 = 140;
constexpr unsigned char home = 71, up = 72, pageUp = 73, left = 75, right = 77, end = 79, down = 80,
                        pageDown = 81, insert = 82, del = 83;
constexpr unsigned char ctrlLeft = 115, ctrlRight = 116, ctrlEnd = 117, ctrlPageDown = 118, ctrlHome = 119,
                        ctrlPageUp = 132, ctrlUp = 141, ctrlDown = 145, ctrlInsert = 146, ctrlDel = 147;
constexpr unsigned char alt1 = 120, alt0 = 129, altMinus = 130, altEquals = 131;  // Alt+1 to Alt+9 in order
constexpr unsigned char altHome = 151, altUp = 152, altPageUp = 153, altLeft = 155, altRight = 157,
                        altEnd = 159, altDown = 160, altPageDown = 161, altInsert = 162, altDel = 163;
}  // namespace scan

// The keys without a character, in the order of `namedKeyText`'s table.
// clang-format off
enum class NamedKey { F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
                      Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete };
// clang-format on

// The key text of a key without a character, alone or with Shift, Ctrl or Alt held (Ctrl
// before Alt before Shift when several are), as an enhanced keyboard gives it; Shift leaves
// the cursor and editing keys as they are.
inline std::string namedKeyText(NamedKey key, bool shift, bool ctrl, bool alt) {
  struct ScanCodes {
    unsigned char plain, shift, ctrl, alt;
  };
  constexpr auto functionKey = [](int n) {  // F1 to F10
    const auto at = static_cast<unsigned char>(n - 1);
    return ScanCodes{
        static_cast<unsigned char>(scan::f1 + at), static_cast<unsigned char>(scan::shiftF1 + at),
        static_cast<unsigned char>(scan::ctrlF1 + at), static_cast<unsigned char>(scan::altF1 + at)};
  };
  using namespace scan;
  // clang-format off
  static constexpr std::array<ScanCodes, 22> table = {{
      functionKey(1), functionKey(2), functionKey(3), functionKey(4), functionKey(5),
      functionKey(6), functionKey(7), functionKey(8), functionKey(9), functionKey(10),
      // plain   shift     ctrl          alt
      {f11,      shiftF11, ctrlF11,      altF11},
      {f12,      shiftF12, ctrlF12,      altF12},
      {home,     home,     ctrlHome,     altHome},
      {up,       up,       ctrlUp,       altUp},
      {pageUp,   pageUp,   ctrlPageUp,   altPageUp},
      {left,     left,     ctrlLeft,     altLeft},
      {right,    right,    ctrlRight,    altRight},
      {end,      end,      ctrlEnd,      altEnd},
      {down,     down,     ctrlDown,     altDown},
      {pageDown, pageDown, ctrlPageDown, altPageDown},
      {insert,   insert,   ctrlInsert,   altInsert},
      {del,      del,      ctrlDel,      altDel},
  }};
  // clang-format on
  static_assert(table.size() == static_cast<std::size_t>(NamedKey::Delete) + 1);
  const ScanCodes& codes = table[static_cast<std::size_t>(key)];
  if (ctrl) return extended(codes.ctrl);
  if (alt) return extended(codes.alt);
  if (shift) return extended(codes.shift);
  return extended(codes.plain);
}

// Ctrl+Break has no text of its own on the PC; inside the key queue it is this marker.
// Console::pollKey discards it, Console::inputLine ends the program with "*Break*".
inline const std::string ctrlBreak{'\0', '\0'};

inline bool isExtended(std::string_view key) { return key.size() == 2 && key[0] == '\0'; }
inline unsigned char scanCodeOf(std::string_view key) { return static_cast<unsigned char>(key[1]); }
inline bool isEscape(std::string_view key) { return !key.empty() && key[0] == '\x1b'; }
// The one-character key of a letter, in either case (`lower` is the small letter).
inline bool isLetter(std::string_view key, char lower) {
  return key.size() == 1 && (key[0] == lower || key[0] == lower - 'a' + 'A');
}

}  // namespace nova::keys
