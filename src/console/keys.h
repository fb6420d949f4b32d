// Key texts as the game sees them: one character for a key that has one, or two
// characters (code 0, then the PC scan code) for a key that has none.
#pragma once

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
