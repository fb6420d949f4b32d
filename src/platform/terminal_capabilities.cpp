#include "platform/terminal_capabilities.h"

// ncurses as the terminal includes it, for its terminfo calls, without its function-like macros.
#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1  // NOLINT(cppcoreguidelines-macro-usage): ncurses reads it as a macro
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/process_io.h"

namespace nova {

namespace {

bool isCapability(const char* capability) {
  // terminfo answers (char*)-1 for a name that is not a string capability.
  return capability != nullptr &&
         // NOLINTNEXTLINE(performance-no-int-to-ptr,cppcoreguidelines-pro-type-reinterpret-cast): that -1
         capability != reinterpret_cast<char*>(-1);
}

// The most colours and pairs of a description whose colour tables ncurses is asked to make: far
// more than any real terminal has. RGB terminals have many more colours, for which ncurses
// makes no table.
constexpr int mostColours = 0x10000;
constexpr int mostDirectColours = 0x1000000;
constexpr int mostPairs = 0x10000;

}  // namespace

namespace terminfo {

std::optional<std::string> typeProblem() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set";
  const std::string shown = shownSafely(term);
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) {
    if (error == 0) return "unknown terminal type '" + shown + "' (TERM)";
    return "no terminal description found for '" + shown + "' (TERM)";
  }
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): tigetstr takes char* but only reads it
  const bool canPosition = isCapability(tigetstr(const_cast<char*>("cup")));
  del_curterm(cur_term);
  if (!canPosition) return "the terminal type '" + shown + "' cannot position the cursor";
  return std::nullopt;
}

std::string capability(const char* name) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): tigetstr takes char* but only reads it
  const char* value = tigetstr(const_cast<char*>(name));
  return isCapability(value) ? value : "";
}

std::string withoutPadding(std::string text) {
  for (auto at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
    const auto end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end - at + 1);
  }
  return text;
}

void erase(const char* name) {
  // ncurses keeps its own copy of the table of capabilities but shares their texts, so they
  // are emptied where they stand.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): tigetstr takes char* but only reads it
  if (char* text = tigetstr(const_cast<char*>(name)); isCapability(text)) *text = '\0';
}

bool colourTablesWithinReach() {
  const int colours = tigetnum("colors");
  const bool direct = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || !capability("RGB").empty();
  return colours <= (direct ? mostDirectColours : mostColours) && tigetnum("pairs") <= mostPairs;
}

}  // namespace terminfo

// ---- The cursor's style -----------------------------------------------------------------

namespace {

constexpr std::string_view xtermCursorStyle = "\x1b[%p1%d q";
constexpr std::string_view xtermCursorStyleReset = "\x1b[0 q";

// ESC [, parameter bytes, intermediate bytes and one final byte, and nothing else: what a
// terminal takes as one control sequence and shows nothing of.
bool isOneControlSequence(std::string_view bytes) {
  if (!bytes.starts_with("\x1b[")) return false;
  std::size_t at = 2;
  while (at < bytes.size() && bytes[at] >= 0x30 && bytes[at] <= 0x3f) ++at;
  while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2f) ++at;
  return at + 1 == bytes.size() && bytes[at] >= 0x40 && bytes[at] <= 0x7e;
}

}  // namespace

CursorStyle::CursorStyle(std::string_view set, std::string_view reset, std::string_view term, Fill fill)
    : fill_(std::move(fill)) {
  if (!set.empty()) {
    if (takesOneNumber(set)) set_ = set;
  } else if (term.starts_with("xterm")) {
    set_ = xtermCursorStyle;
  }
  if (used()) reset_ = reset.empty() ? xtermCursorStyleReset : reset;
}

bool CursorStyle::takesOneNumber(std::string_view text) {
  // Each pops or pushes numbers, or prints the top one in decimal.
  constexpr std::string_view operators = "d+-*/m&|^=<>AO!~?te;%";
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at)) {
    if (++at >= text.size()) return false;
    const char code = text[at++];
    if (code == 'p') {
      // Only the first parameter is given.
      if (at >= text.size() || text[at++] != '1') return false;
    } else if (code == '{') {
      const std::size_t digits = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
      if (at == digits || at >= text.size() || text[at++] != '}') return false;
    } else if (operators.find(code) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

std::string CursorStyle::change(CursorShape shape) {
  if (!used() || shape == CursorShape::Hidden) return {};
  // Blinking underline for overwrite, blinking block for insert, as on the PC.
  const int style = shape == CursorShape::Overwrite ? 3 : 1;
  if (style == shown_) return {};
  const char* filled = fill_ ? fill_(set_.c_str(), style) : nullptr;
  if (filled == nullptr) return {};
  std::string bytes = terminfo::withoutPadding(filled);
  if (!isOneControlSequence(bytes)) return {};
  shown_ = style;
  return bytes;
}

std::string CursorStyle::giveBack() {
  if (shown_ < 0) return {};
  shown_ = -1;
  return reset_;
}

}  // namespace nova
