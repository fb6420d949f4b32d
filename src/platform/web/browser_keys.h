// The browser's keys as the game's key texts: a KeyboardEvent (its key and code names and
// modifiers) becomes one character, or code 0 and the PC scan code, as a PC keyboard gives
// them; pasted text becomes the keys that would type it. Pure, so the whole table of keys is
// tested without a browser.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/page_codes.h"

namespace nova {

// What a KeyboardEvent says: `key` (the character typed, or a name such as "ArrowLeft") and
// `code` (the physical key, such as "KeyA"), with the modifiers held.
struct BrowserKey {
  std::string_view key;
  std::string_view code;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
};

struct BrowserKeyText {
  // Numbered as novaKey answers the page.
  enum class Kind {
    NotOurs = page_codes::keyNotOurs,  // not a key of the game (a lone modifier, Cmd shortcuts,
                                       // paste): the browser keeps it
    Key = page_codes::keyOfTheGame,    // `text` is the key text
    Refused = page_codes::keyRefused,  // a character code page 437 lacks: refused with a beep,
                                       // as the terminal does
  };
  Kind kind = Kind::NotOurs;
  std::string text;
};

BrowserKeyText keyTextOf(const BrowserKey& event);

// The keys that type `utf8`: its characters (those of code page 437), Enter for each line
// break, Tab for a tab; other control characters and characters the code page lacks are
// dropped and counted in `dropped`. At most `limit` keys; the rest is dropped uncounted.
std::vector<std::string> pastedKeys(std::string_view utf8, std::size_t limit, int& dropped);

}  // namespace nova
