/*
 * Checks by tables what a browser key event or a pasted text becomes as PC key texts: one
 * character, or a zero character and a second byte for the extended keys. Small builders make the
 * events and the expected texts, and the loops compare these with the answer of keyTextOf: Key
 * with a text, Refused, or NotOurs. Pasted text goes to pastedKeys instead, checked for its keys,
 * its count of dropped characters and its limit.
 */
#include "platform/web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nova {
namespace {

// The braces build the string from two characters, so the leading zero is kept; a C string would
// end at it. ext(3) is zero then 3, and so differs from ch(3).
std::string ext(unsigned char scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
std::string ch(unsigned char code) { return std::string(1, static_cast<char>(code)); }

// One bit each, so they combine with |: ctrl | shift is 5, which map takes apart again.
enum Mods { none = 0, ctrl = 1, alt = 2, shift = 4, meta = 8 };

// Takes both the character and the physical key, since they can disagree: a Russian letter arrives
// with code KeyC.
BrowserKeyText map(const char* key, const char* code, int mods = none) {
  BrowserKey event;
  event.key = key;
  event.code = code;
  event.ctrl = (mods & ctrl) != 0;
  event.alt = (mods & alt) != 0;
  event.shift = (mods & shift) != 0;
  event.meta = (mods & meta) != 0;
  return keyTextOf(event);
}

struct Case {
  const char* key;
  const char* code;
  int mods;
  // Not a C string like the fields above, because many expected texts start with a zero character.
  std::string text;
};

TEST(BrowserKeys, GiveTheKeyTextsOfAPcKeyboard) {
  const std::vector<Case> cases = {
      // characters as typed, the shifted ones included
      {"a", "KeyA", none, "a"},
      {"A", "KeyA", shift, "A"},
      {"7", "Digit7", none, "7"},
      {"7", "Numpad7", none, "7"},
      {".", "NumpadDecimal", none, "."},
      {"-", "Minus", none, "-"},
      {"E", "KeyE", shift, "E"},
      {"?", "Slash", shift, "?"},
      {" ", "Space", none, " "},
      // characters of code page 437's upper half, from any layout
      {"\xC3\xA9", "Digit2", none, ch(130)},  // é on a French keyboard
      {"\xC3\xBC", "BracketLeft", none, ch(129)},  // ü on a German one
      {"\xC2\xA3", "Digit3", shift, ch(156)},  // £ on a British one
      // the named keys
      {"Enter", "Enter", none, ch(13)},
      {"Enter", "NumpadEnter", none, ch(13)},
      {"Escape", "Escape", none, ch(27)},
      {"Backspace", "Backspace", none, ch(8)},
      {"Tab", "Tab", none, ch(9)},
      {"Tab", "Tab", shift, ext(15)},
      {"F1", "F1", none, ext(59)},
      {"F10", "F10", none, ext(68)},
      {"F11", "F11", none, ext(133)},
      {"F12", "F12", none, ext(134)},
      {"Home", "Home", none, ext(71)},
      {"ArrowUp", "ArrowUp", none, ext(72)},
      {"PageUp", "PageUp", none, ext(73)},
      {"ArrowLeft", "ArrowLeft", none, ext(75)},
      {"ArrowRight", "ArrowRight", none, ext(77)},
      {"End", "End", none, ext(79)},
      {"ArrowDown", "ArrowDown", none, ext(80)},
      {"PageDown", "PageDown", none, ext(81)},
      {"Insert", "Insert", none, ext(82)},
      {"Delete", "Delete", none, ext(83)},
      {"ArrowLeft", "Numpad4", none, ext(75)},  // the keypad without NumLock
      // with Shift, Ctrl and Alt
      {"ArrowLeft", "ArrowLeft", shift, ext(75)},
      {"F1", "F1", shift, ext(84)},
      {"F1", "F1", ctrl, ext(94)},
      {"F10", "F10", alt, ext(113)},
      {"F12", "F12", ctrl, ext(138)},
      {"ArrowLeft", "ArrowLeft", ctrl, ext(115)},
      {"ArrowRight", "ArrowRight", ctrl, ext(116)},
      {"End", "End", ctrl, ext(117)},
      {"Home", "Home", ctrl, ext(119)},
      {"ArrowUp", "ArrowUp", alt, ext(152)},
      {"Enter", "Enter", ctrl, ch(10)},
      {"Enter", "Enter", alt, ext(28)},
      {"Backspace", "Backspace", alt, ext(14)},
      // Ctrl with letters and the PC's other control keys
      {"a", "KeyA", ctrl, ch(1)},
      {"c", "KeyC", ctrl, ch(3)},
      {"C", "KeyC", ctrl | shift, ch(3)},
      {"z", "KeyZ", ctrl, ch(26)},
      {"\xD1\x81", "KeyC", ctrl, ch(3)},  // a Russian layout: the physical key decides
      {"[", "BracketLeft", ctrl, ch(27)},
      {" ", "Space", ctrl, ext(3)},
      {"2", "Digit2", ctrl, ext(3)},
      // Alt with letters, digits, '-' and '=' by their physical keys
      {"x", "KeyX", alt, ext(45)},
      {"q", "KeyQ", alt, ext(16)},
      {"\xC3\xA5", "KeyA", alt, ext(30)},  // Option+A on a Mac types å
      {"1", "Digit1", alt, ext(120)},
      {"!", "Digit1", alt | shift, ext(120)},
      {"0", "Digit0", alt, ext(129)},
      {"-", "Minus", alt, ext(130)},
      {"=", "Equal", alt, ext(131)},
      // Ctrl+Break, by either name browsers give it
      {"Cancel", "Pause", ctrl, std::string{'\0', '\0'}},
      {"Pause", "Pause", ctrl, std::string{'\0', '\0'}},
      // AltGr (Ctrl and Alt together) with the character it makes
      {"@", "KeyQ", ctrl | alt, "@"},
      {"\xE2\x82\xAC", "KeyE", ctrl | alt, std::string()},  // € is not in the code page: refused
  };
  for (const Case& c : cases) {
    const BrowserKeyText got = map(c.key, c.code, c.mods);
    // An empty text in this table asks for a refusal. Ctrl+Break does not fall in here: its text
    // is two zero characters, so its length is 2.
    if (c.text.empty()) {
      EXPECT_EQ(got.kind, BrowserKeyText::Kind::Refused) << c.key << " " << c.code << " mods " << c.mods;
      continue;
    }
    EXPECT_EQ(got.kind, BrowserKeyText::Kind::Key) << c.key << " " << c.code << " mods " << c.mods;
    EXPECT_EQ(got.text, c.text) << c.key << " " << c.code << " mods " << c.mods;
  }
}

// The text column is not compared here; the kind alone decides. Modifiers matter: Pause alone is
// left to the browser, but with Ctrl it is a key in the table above. Ctrl+Alt gives a key when it
// makes @, but not when the event still reports a plain z.
TEST(BrowserKeys, LeaveTheBrowserItsOwnKeys) {
  const std::vector<Case> cases = {
      {"Shift", "ShiftLeft", shift, {}},
      {"Control", "ControlLeft", ctrl, {}},
      {"Alt", "AltLeft", alt, {}},
      {"Meta", "MetaLeft", meta, {}},
      {"CapsLock", "CapsLock", none, {}},
      {"Dead", "BracketLeft", none, {}},
      {"Unidentified", "", none, {}},
      {"Pause", "Pause", none, {}},
      {"v", "KeyV", ctrl, {}},  // paste, which types the text as keys
      {"V", "KeyV", ctrl | shift, {}},
      {"c", "KeyC", meta, {}},  // Cmd shortcuts on a Mac
      {"r", "KeyR", meta, {}},
      {"Tab", "Tab", ctrl, {}},
      {"Tab", "Tab", alt, {}},
      {"1", "Digit1", ctrl, {}},  // nothing on the PC either
      {";", "Semicolon", alt, {}},
      {"z", "KeyZ", ctrl | alt, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map(c.key, c.code, c.mods).kind, BrowserKeyText::Kind::NotOurs)
        << c.key << " " << c.code << " mods " << c.mods;
  }
}

TEST(BrowserKeys, RefuseCharactersTheCodePageLacks) {
  // Three, two and four bytes of UTF-8 in turn. The code is KeyE each time, so a usable physical
  // key must not stand in for a character that the code page lacks.
  for (const char* key : {"\xE2\x82\xAC", "\xC5\x93", "\xF0\x9F\x98\x80"}) {  // €, œ, an emoji
    const BrowserKeyText got = map(key, "KeyE");
    EXPECT_EQ(got.kind, BrowserKeyText::Kind::Refused) << key;
    EXPECT_TRUE(got.text.empty());
  }
}

TEST(BrowserKeys, PastedTextBecomesTheKeysThatTypeIt) {
  struct PasteCase {
    const char* what;
    std::string text;
    std::vector<std::string> keys;
    // Whole UTF-8 counts by characters: the bell and the three-byte euro sign make 2. Broken bytes
    // count one by one, as the two of the overlong slash do, and the digit after a stray lead byte
    // must survive.
    int dropped;
  };
  const std::vector<PasteCase> cases = {
      {"a number", "1.5E3", {"1", ".", "5", "E", "3"}, 0},
      {"line breaks of every system are one Enter each", "1\r\n2\n3\r4",
       {"1", ch(13), "2", ch(13), "3", ch(13), "4"}, 0},
      {"a tab", "a\tb", {"a", ch(9), "b"}, 0},
      {"upper-half characters", "\xC3\xA9\xE2\x96\x91", {ch(130), ch(176)}, 0},
      {"control characters and foreign ones are dropped", "1\x07" "2\xE2\x82\xAC" "3", {"1", "2", "3"}, 2},
      {"broken UTF-8 is dropped", "1\xC3" "2\xFF" "3", {"1", "2", "3"}, 2},
      {"an overlong encoding is not a slash", "\xC0\xAF" "1", {"1"}, 2},
  };
  for (const PasteCase& c : cases) {
    int dropped = 0;
    // 1000 is far more than any case here needs, so the limit plays no part in these results.
    EXPECT_EQ(pastedKeys(c.text, 1000, dropped), c.keys) << c.what;
    EXPECT_EQ(dropped, c.dropped) << c.what;
  }
}

TEST(BrowserKeys, APasteStopsAtTheLimit) {
  // What the limit cuts off is not counted as dropped: of 100 sevens 40 come through, and the
  // other 60 leave the count at 0.
  int dropped = 0;
  const auto keys = pastedKeys(std::string(100, '7'), 40, dropped);
  EXPECT_EQ(keys.size(), 40U);
  EXPECT_EQ(dropped, 0);
}

}  // namespace
}  // namespace nova
