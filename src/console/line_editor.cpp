#include "console/line_editor.h"

#include <cctype>

#include "console/keys.h"

namespace nova {

namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool LineEditor::isCharacterKey(std::string_view key) {
  if (key.size() != 1) return false;
  switch (static_cast<unsigned char>(key[0])) {
    case keys::backspace: case keys::tab: case keys::lineFeed: case keys::enter: case keys::escape:
    case keys::ctrlB: case keys::ctrlC: case keys::ctrlE: case keys::ctrlF: case keys::ctrlK:
    case keys::ctrlN: case keys::ctrlR: case keys::ctrlT: case keys::ctrlU:
    case 7: case 12:  // Ctrl+G, Ctrl+L: refused
      return false;
    default:
      return true;
  }
}

bool LineEditor::place(const std::vector<unsigned char>& chars) {
  // Work out the length first, so that a group is placed whole or not at all.
  std::size_t length = entry_.size();
  std::size_t at = cursor_;
  for (std::size_t i = 0; i < chars.size(); ++i, ++at) {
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

void LineEditor::moveTo(std::size_t position) {
  cursor_ = position;
  insert_ = false;
}

void LineEditor::wordLeft() {
  std::size_t p = cursor_;
  while (p > 0 && !isWordChar(entry_[p - 1])) --p;
  while (p > 0 && isWordChar(entry_[p - 1])) --p;
  moveTo(p);
}

void LineEditor::wordRight() {
  std::size_t p = cursor_;
  while (p < entry_.size() && isWordChar(entry_[p])) ++p;
  while (p < entry_.size() && !isWordChar(entry_[p])) ++p;
  moveTo(p);
}

LineEditor::Effect LineEditor::typeGroup(const std::vector<unsigned char>& chars) {
  return Effect{Outcome::Continue, !place(chars)};
}

LineEditor::Effect LineEditor::handleKey(std::string_view key) {
  if (key.empty()) return {};
  if (isCharacterKey(key)) return typeGroup({static_cast<unsigned char>(key[0])});

  if (keys::isExtended(key)) {
    switch (keys::scanCodeOf(key)) {
      case keys::scan::left:
        moveTo(cursor_ > 0 ? cursor_ - 1 : 0);
        return {};
      case keys::scan::right:
        if (cursor_ < entry_.size()) {
          moveTo(cursor_ + 1);
          return {};
        }
        insert_ = false;
        return typeGroup({' '});
      case keys::scan::ctrlLeft: wordLeft(); return {};
      case keys::scan::ctrlRight: wordRight(); return {};
      case keys::scan::home: moveTo(0); return {};
      case keys::scan::end: moveTo(entry_.size()); return {};
      case keys::scan::ctrlEnd:
        entry_.erase(cursor_);
        insert_ = false;
        return {};
      case keys::scan::insert: insert_ = !insert_; return {};
      case keys::scan::del:
        if (cursor_ < entry_.size()) entry_.erase(cursor_, 1);
        return {};
      case 0:  // Ctrl+Break
        return {Outcome::Break, false};
      default:
        if ((keys::scanCodeOf(key) >= keys::scan::f1 && keys::scanCodeOf(key) <= keys::scan::f10) ||
            keys::scanCodeOf(key) == keys::scan::f11 || keys::scanCodeOf(key) == keys::scan::f12) {
          return {};
        }
        return {Outcome::Continue, true};
    }
  }
  if (key.size() != 1) return {Outcome::Continue, true};

  switch (static_cast<unsigned char>(key[0])) {
    case keys::enter: return {Outcome::Enter, false};
    case keys::ctrlC: return {Outcome::Break, false};
    case keys::lineFeed:
    case keys::ctrlT:  // no function-key labels to show
      return {};
    case keys::backspace:
      if (cursor_ > 0) {
        entry_.erase(--cursor_, 1);
      } else if (!entry_.empty()) {
        entry_.erase(0, 1);
      }
      return {};
    case keys::tab: {
      std::vector<unsigned char> blanks(8 - cursor_ % 8, ' ');
      return typeGroup(blanks);
    }
    case keys::escape:
    case keys::ctrlU:
      entry_.clear();
      moveTo(0);
      return {};
    case keys::ctrlB: wordLeft(); return {};
    case keys::ctrlF: wordRight(); return {};
    case keys::ctrlK: moveTo(0); return {};
    case keys::ctrlN: moveTo(entry_.size()); return {};
    case keys::ctrlE:
      entry_.erase(cursor_);
      insert_ = false;
      return {};
    case keys::ctrlR: insert_ = !insert_; return {};
    default: return {Outcome::Continue, true};
  }
}

}  // namespace nova
