#include "platform/web/browser_keys.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "console/keys.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace nova {

namespace {

// Keys without a character by the names KeyboardEvent.key gives them.
struct NamedKey {
  std::string_view name;
  // cppcheck-suppress unusedStructMember  // read through the iterator find_if returns
  keys::NamedKey key;
};

constexpr std::array<NamedKey, 22> namedKeys = {{
    {"F1", keys::NamedKey::F1},
    {"F2", keys::NamedKey::F2},
    {"F3", keys::NamedKey::F3},
    {"F4", keys::NamedKey::F4},
    {"F5", keys::NamedKey::F5},
    {"F6", keys::NamedKey::F6},
    {"F7", keys::NamedKey::F7},
    {"F8", keys::NamedKey::F8},
    {"F9", keys::NamedKey::F9},
    {"F10", keys::NamedKey::F10},
    {"F11", keys::NamedKey::F11},
    {"F12", keys::NamedKey::F12},
    {"Home", keys::NamedKey::Home},
    {"ArrowUp", keys::NamedKey::Up},
    {"PageUp", keys::NamedKey::PageUp},
    {"ArrowLeft", keys::NamedKey::Left},
    {"ArrowRight", keys::NamedKey::Right},
    {"End", keys::NamedKey::End},
    {"ArrowDown", keys::NamedKey::Down},
    {"PageDown", keys::NamedKey::PageDown},
    {"Insert", keys::NamedKey::Insert},
    {"Delete", keys::NamedKey::Delete},
}};
// clang-format on

BrowserKeyText key(std::string text) { return {BrowserKeyText::Kind::Key, std::move(text)}; }
BrowserKeyText notOurs() { return {}; }

// One code point from the front of `text`, which it consumes; nothing for broken UTF-8
// (one byte consumed).
std::optional<char32_t> takeCodePoint(std::string_view& text) {
  const auto start = utf8::start(static_cast<unsigned char>(text[0]));
  if (!start) {
    text.remove_prefix(1);
    return std::nullopt;
  }
  char32_t code = start->bits;
  for (std::size_t k = 1; k < start->length; ++k) {
    if (k >= text.size() || !utf8::isContinuation(static_cast<unsigned char>(text[k]))) {
      text.remove_prefix(k);
      return std::nullopt;
    }
    code = utf8::continued(code, static_cast<unsigned char>(text[k]));
  }
  text.remove_prefix(start->length);
  if (utf8::isOverlong(start->length, code) || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return code;
}

// The only code point of `text`, or nothing when it holds more or fewer.
std::optional<char32_t> singleCodePoint(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto code = takeCodePoint(text);
  if (!code || !text.empty()) return std::nullopt;
  return code;
}

// The code page byte of a printable character, or nothing.
std::optional<unsigned char> byteOf(char32_t code) {
  if (code >= 32 && code < 127) return static_cast<unsigned char>(code);
  return cp437::upperHalfByte(code);
}

// The small letter of a letter key: from the character when it is an ASCII letter, else from
// the physical key ("KeyQ"), so that Ctrl and Alt work on any keyboard layout.
std::optional<char> letterOf(char32_t code, std::string_view physical) {
  if (code >= 'a' && code <= 'z') return static_cast<char>(code);
  if (code >= 'A' && code <= 'Z') return static_cast<char>(code - 'A' + 'a');
  if (physical.size() == 4 && physical.starts_with("Key") && physical[3] >= 'A' && physical[3] <= 'Z')
    return static_cast<char>(physical[3] - 'A' + 'a');
  return std::nullopt;
}

// The scan codes of the letter keys, row by row of the keyboard.
unsigned char letterScanCode(char lower) {
  static constexpr std::array<std::pair<std::string_view, unsigned char>, 3> rows = {{
      {"qwertyuiop", keys::scan::firstLetterRow},
      {"asdfghjkl", keys::scan::secondLetterRow},
      {"zxcvbnm", keys::scan::thirdLetterRow},
  }};
  for (const auto& [letters, first] : rows) {
    const auto at = letters.find(lower);
    if (at != std::string_view::npos) return static_cast<unsigned char>(first + at);
  }
  return 0;  // not reached: every letter is on a row
}

BrowserKeyText withCtrl(char32_t code, std::string_view physical) {
  if (const auto letter = letterOf(code, physical)) {
    // Ctrl+V stays the browser's paste, which types the pasted text as keys.
    if (*letter == 'v') return notOurs();
    return key(keys::character(static_cast<unsigned char>(*letter - 'a' + 1)));
  }
  switch (code) {
    case '@':
    case '2': return key(keys::extended(keys::scan::ctrlAt));
    case '[': return key(keys::character(keys::escape));
    case '\\': return key(keys::character(28));
    case ']': return key(keys::character(29));
    case '^':
    case '6': return key(keys::character(30));
    case '_':
    case '-': return key(keys::character(31));
    default: return notOurs();  // the PC gives nothing for Ctrl with the other keys
  }
}

BrowserKeyText withAlt(char32_t code, std::string_view physical) {
  if (const auto letter = letterOf(code, physical)) return key(keys::extended(letterScanCode(*letter)));
  // The digit row by its physical keys, whatever Shift or the layout makes of them.
  if (physical.size() == 6 && physical.starts_with("Digit")) {
    const char digit = physical[5];
    if (digit == '0') return key(keys::extended(keys::scan::alt0));
    if (digit >= '1' && digit <= '9')
      return key(keys::extended(static_cast<unsigned char>(keys::scan::alt1 + (digit - '1'))));
  }
  if (physical == "Minus") return key(keys::extended(keys::scan::altMinus));
  if (physical == "Equal") return key(keys::extended(keys::scan::altEquals));
  return notOurs();
}

BrowserKeyText characterKey(char32_t code, const BrowserKey& event) {
  // AltGr arrives as Ctrl and Alt together, with the character it makes.
  const bool altGraph = event.ctrl && event.alt;
  if (altGraph) {
    if (letterOf(code, {})) return notOurs();
  } else if (event.ctrl) {
    return withCtrl(code, event.code);
  } else if (event.alt) {
    return withAlt(code, event.code);
  }
  if (code == ' ') return key(" ");
  if (const auto byte = byteOf(code)) return key(keys::character(*byte));
  return {BrowserKeyText::Kind::Refused, {}};
}

// The keys that have a name rather than a character.
BrowserKeyText namedKeyText(const BrowserKey& event) {
  const std::string_view name = event.key;
  const auto* named = std::find_if(namedKeys.begin(), namedKeys.end(),
                                   [name](const NamedKey& candidate) { return candidate.name == name; });
  if (named != namedKeys.end())
    return key(keys::namedKeyText(named->key, event.shift, event.ctrl, event.alt));
  if (name == "Enter") {
    if (event.alt) return key(keys::extended(keys::scan::altEnter));
    return key(keys::character(event.ctrl ? keys::lineFeed : keys::enter));
  }
  if (name == "Escape") return key(keys::character(keys::escape));
  if (name == "Backspace")
    return key(event.alt ? keys::extended(keys::scan::altBackspace) : keys::character(keys::backspace));
  if (name == "Tab") {
    if (event.ctrl || event.alt) return notOurs();  // the browser's and the desktop's switching
    return key(event.shift ? keys::extended(keys::scan::shiftTab) : keys::character(keys::tab));
  }
  // Ctrl+Break: browsers name it Cancel; some report Pause with Ctrl held.
  if (name == "Cancel" || (name == "Pause" && event.ctrl)) return key(keys::ctrlBreak);
  return notOurs();
}

}  // namespace

BrowserKeyText keyTextOf(const BrowserKey& event) {
  if (event.meta) return notOurs();
  if (const auto code = singleCodePoint(event.key)) {
    if (*code == ' ' && event.ctrl && !event.alt) return key(keys::extended(keys::scan::ctrlAt));
    return characterKey(*code, event);
  }
  return namedKeyText(event);
}

std::vector<std::string> pastedKeys(std::string_view utf8, std::size_t limit, int& dropped) {
  std::vector<std::string> keys;
  while (!utf8.empty() && keys.size() < limit) {
    const auto code = takeCodePoint(utf8);
    if (!code) {
      ++dropped;
      continue;
    }
    if (*code == '\r' || *code == '\n') {
      // A line break of any system is one Enter.
      if (*code == '\r' && utf8.starts_with('\n')) utf8.remove_prefix(1);
      keys.push_back(keys::character(keys::enter));
    } else if (*code == '\t') {
      keys.push_back(keys::character(keys::tab));
    } else if (const auto byte = byteOf(*code)) {
      keys.push_back(keys::character(*byte));
    } else {
      ++dropped;
    }
  }
  return keys;
}

}  // namespace nova
