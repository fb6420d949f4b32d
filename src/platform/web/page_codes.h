// The numbers the page and the game exchange about keys, which the page's script uses by the
// same names: what novaKey answers for a KeyboardEvent, the bits of the modifiers the page
// passes with it, what the game says it waits for (novaJsExpect), and the cursor's shape in a
// present.
#pragma once

#include "console/devices.h"

namespace nova::page_codes {

// What novaKey answers for a KeyboardEvent.
inline constexpr int keyNotOurs = 0;    // not a key of the game: the browser keeps it
inline constexpr int keyOfTheGame = 1;  // a key of the game, passed on to it
inline constexpr int keyRefused = 2;    // a character code page 437 lacks: refused with a beep

// The modifiers held, as bits of novaKey's `modifiers`.
inline constexpr int modifierCtrl = 1;
inline constexpr int modifierAlt = 2;
inline constexpr int modifierShift = 4;
inline constexpr int modifierMeta = 8;

// What the game waits for, as novaJsExpect tells the page (KeyWait, in its order).
inline constexpr int waitNothing = 0;
inline constexpr int waitAnyKey = 1;
inline constexpr int waitSpace = 2;
inline constexpr int waitChoice = 3;
inline constexpr int waitEntry = 4;

// The cursor's shape in a present: none, the overwrite mode's underline, the insert mode's
// lower half.
inline constexpr int cursorHidden = 0;
inline constexpr int cursorOverwrite = 1;
inline constexpr int cursorInsert = 2;
constexpr int cursorCode(CursorShape shape) {
  switch (shape) {
    case CursorShape::Hidden: return cursorHidden;
    case CursorShape::Overwrite: return cursorOverwrite;
    case CursorShape::Insert: return cursorInsert;
  }
  return cursorHidden;
}

}  // namespace nova::page_codes
