/*
 * Turns keys into changes of one entry and reports each result as an Effect. handleKey first asks
 * isCharacterKey; characters, the blanks of Tab and a Right at the end go through typeGroup to
 * place, which alone adds text and enforces maxLength. Other keys are mapped by actionOf to an
 * Action and carried out on the shared entry, cursor and insert flag. All of it relies on the
 * cursor staying between 0 and the entry's length.
 */
#include "console/line_editor.h"

#include <cctype>

#include "console/keys.h"

namespace nova {

namespace {

// The cast matters: isalnum is undefined for a negative char, which codes from 128 up can be.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool LineEditor::isCharacterKey(std::string_view key) {
  if (key.size() != 1) return false;
  // clang-format off
  switch (static_cast<unsigned char>(key[0])) {
    // These codes must match the single-byte cases of actionOf: one missing here would be typed
    // into the entry and never reach its action.
    case keys::backspace: case keys::tab: case keys::lineFeed: case keys::enter: case keys::escape:
    case keys::ctrlB: case keys::ctrlC: case keys::ctrlE: case keys::ctrlF: case keys::ctrlK:
    case keys::ctrlN: case keys::ctrlR: case keys::ctrlT: case keys::ctrlU:
    case 7: case 12:  // Ctrl+G, Ctrl+L: refused
      return false;
    default:
      return true;
  }
  // clang-format on
}

bool LineEditor::place(const std::vector<unsigned char>& chars) {
  // Work out the length first, so that a group is placed whole or not at all.
  std::size_t length = entry_.size();
  std::size_t at = cursor_;
  for (std::size_t i = 0; i < chars.size(); ++i, ++at) {
    // In overwrite mode only places at or past the end lengthen the entry. With 254 characters,
    // the cursor at 253 and three to place, the first overwrites and the other two make 256, so
    // the group is refused.
    if (insert_ || at >= length) ++length;
  }
  if (length > maxLength) return false;
  for (unsigned char c : chars) {
    if (insert_ || cursor_ >= entry_.size()) {
      entry_.insert(entry_.begin() + static_cast<std::ptrdiff_t>(cursor_), static_cast<char>(c));
    } else {
      entry_[cursor_] = static_cast<char>(c);
    }
    ++cursor_;
  }
  return true;
}

void LineEditor::moveLeavingInsert(std::size_t position) {
  cursor_ = position;
  insert_ = false;
}

// Skips separators, then the word before them, and stops at that word's start or at 0: in "-1.5"
// the cursor goes from 4 to 3, to 1, to 0.
void LineEditor::wordLeft() {
  std::size_t p = cursor_;
  while (p > 0 && !isWordChar(entry_[p - 1])) --p;
  while (p > 0 && isWordChar(entry_[p - 1])) --p;
  moveLeavingInsert(p);
}

void LineEditor::wordRight() {
  std::size_t p = cursor_;
  while (p < entry_.size() && isWordChar(entry_[p])) ++p;
  while (p < entry_.size() && !isWordChar(entry_[p])) ++p;
  moveLeavingInsert(p);
}

LineEditor::Effect LineEditor::typeGroup(const std::vector<unsigned char>& chars) {
  return Effect{Outcome::Continue, !place(chars)};
}

namespace {

// What a key that is not a character does; each has two keys, the PC's own and a control key.
// clang-format off
enum class Action {
  Left, Right, WordLeft, WordRight, Home, End, DeleteToEnd, ToggleInsert, DeleteUnder, DeleteLeft,
  Tab, EraseAll, Enter, Break, Ignore, Refuse
};
// clang-format on

Action actionOf(std::string_view key) {
  if (keys::isExtended(key)) {
    const unsigned char scan = keys::scanCodeOf(key);
    switch (scan) {
      case keys::scan::left: return Action::Left;
      case keys::scan::right: return Action::Right;
      case keys::scan::ctrlLeft: return Action::WordLeft;
      case keys::scan::ctrlRight: return Action::WordRight;
      case keys::scan::home: return Action::Home;
      case keys::scan::end: return Action::End;
      case keys::scan::ctrlEnd: return Action::DeleteToEnd;
      case keys::scan::insert: return Action::ToggleInsert;
      case keys::scan::del: return Action::DeleteUnder;
      case 0: return Action::Break;  // Ctrl+Break
      case keys::scan::f11:
      case keys::scan::f12: return Action::Ignore;
      default: return scan >= keys::scan::f1 && scan <= keys::scan::f10 ? Action::Ignore : Action::Refuse;
    }
  }
  if (key.size() != 1) return Action::Refuse;
  switch (static_cast<unsigned char>(key[0])) {
    case keys::ctrlB: return Action::WordLeft;
    case keys::ctrlF: return Action::WordRight;
    case keys::ctrlK: return Action::Home;
    case keys::ctrlN: return Action::End;
    case keys::ctrlE: return Action::DeleteToEnd;
    case keys::ctrlR: return Action::ToggleInsert;
    case keys::backspace: return Action::DeleteLeft;
    case keys::tab: return Action::Tab;
    case keys::escape:
    case keys::ctrlU: return Action::EraseAll;
    case keys::enter: return Action::Enter;
    case keys::ctrlC: return Action::Break;
    case keys::lineFeed:
    case keys::ctrlT: return Action::Ignore;  // Ctrl+T: no key labels to show
    // Codes 7 and 12 end up here, since isCharacterKey turns them away and no case above takes
    // them.
    default: return Action::Refuse;
  }
}

}  // namespace

LineEditor::Effect LineEditor::handleKey(std::string_view key) {
  if (key.empty()) return {};
  if (isCharacterKey(key)) return typeGroup({static_cast<unsigned char>(key[0])});

  switch (actionOf(key)) {
    case Action::Left: moveLeavingInsert(cursor_ > 0 ? cursor_ - 1 : 0); return {};
    case Action::Right:
      if (cursor_ < entry_.size()) {
        moveLeavingInsert(cursor_ + 1);
        return {};
      }
      // Right at the end types a blank; insert goes off even if a full entry refuses the blank
      // with a beep.
      insert_ = false;
      return typeGroup({' '});
    case Action::WordLeft: wordLeft(); return {};
    case Action::WordRight: wordRight(); return {};
    case Action::Home: moveLeavingInsert(0); return {};
    case Action::End: moveLeavingInsert(entry_.size()); return {};
    case Action::DeleteToEnd:
      entry_.erase(cursor_);
      insert_ = false;
      return {};
    case Action::ToggleInsert: insert_ = !insert_; return {};
    case Action::DeleteUnder:
      if (cursor_ < entry_.size()) entry_.erase(cursor_, 1);
      return {};
    case Action::DeleteLeft:
      if (cursor_ > 0) {
        entry_.erase(--cursor_, 1);
      } else if (!entry_.empty()) {
        // At cursor 0 nothing lies to the left, so the first character goes instead and the cursor
        // stays.
        entry_.erase(0, 1);
      }
      return {};
    // Blanks up to the next multiple of 8: 5 from cursor 3, 8 from cursor 8. At the end of 250
    // characters the 6 blanks would make 256, so none is placed and it beeps.
    case Action::Tab: return typeGroup(std::vector<unsigned char>(8 - cursor_ % 8, ' '));
    case Action::EraseAll:
      entry_.clear();
      moveLeavingInsert(0);
      return {};
    case Action::Enter: return {Outcome::Enter, false};
    case Action::Break: return {Outcome::Break, false};
    case Action::Ignore: return {};
    case Action::Refuse: return {Outcome::Continue, true};
  }
  return {Outcome::Continue, true};
}

}  // namespace nova
