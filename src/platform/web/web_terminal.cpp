#include "platform/web/web_terminal.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "platform/palette_rgb.h"
#include "platform/web/browser_keys.h"
#include "platform/web/page_bridge.h"
#include "platform/web/page_codes.h"

namespace nova {

namespace {

// The page's events find the running game's terminal here: they come in through plain
// exported functions, with no object of their own.
WebTerminal* activeTerminal = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// Where the page writes the texts it passes in (key names, pasted text, key texts).
std::vector<char>& inbox() {
  static std::vector<char> buffer;
  return buffer;
}

// More than the console's largest type-ahead store, which refuses the rest itself with its
// beep; the limit only keeps a pasted book from filling the memory.
constexpr std::size_t pasteLimit = 8192;

// Nothing in the game takes a failed allocation back: the exception it throws ends the module,
// and the page tells the player that memory ran out rather than that some error came.
void reportOutOfMemory() {
  novaJsOutOfMemory();
  throw std::bad_alloc();
}

}  // namespace

WebTerminal::WebTerminal() {
  novaJsPalette(terminal_palette::pcRgb.data());
  std::set_new_handler(reportOutOfMemory);
  activeTerminal = this;
}

WebTerminal::~WebTerminal() {
  if (activeTerminal == this) activeTerminal = nullptr;
}

WebTerminal* WebTerminal::active() { return activeTerminal; }

void WebTerminal::present(const Screen& screen, CursorShape cursor) {
  const std::vector<std::uint32_t>& words = changes_.since(screen);
  novaJsPresent(words.data(), static_cast<int>(words.size() / 2), screen.border(),
                std::clamp(screen.cursorRow(), 1, Screen::rows),
                std::clamp(screen.cursorCol(), 1, Screen::cols), page_codes::cursorCode(cursor));
}

WaitResult WebTerminal::wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) {
  // Without a deadline the page's timer is set as far off as a timer goes; a key ends it first.
  constexpr double longestTimerMillis = 2147483647;
  if (arrived_.empty() && timeoutMicros != 0)
    novaJsWait(timeoutMicros < 0 ? longestTimerMillis : static_cast<double>(timeoutMicros) / 1000);
  std::move(arrived_.begin(), arrived_.end(), std::back_inserter(keys));
  arrived_.clear();
  // The page cannot take the game away: closing it ends everything at once.
  return {};
}

void WebTerminal::bell() { novaJsBell(); }

void WebTerminal::expect(KeyWait what) {
  // The page's codes (page_codes.h) are the order of KeyWait.
  static_assert(static_cast<int>(KeyWait::Nothing) == page_codes::waitNothing &&
                static_cast<int>(KeyWait::AnyKey) == page_codes::waitAnyKey &&
                static_cast<int>(KeyWait::Space) == page_codes::waitSpace &&
                static_cast<int>(KeyWait::Choice) == page_codes::waitChoice &&
                static_cast<int>(KeyWait::Entry) == page_codes::waitEntry);
  novaJsExpect(static_cast<int>(what));
}

}  // namespace nova

// ---- What the page calls ------------------------------------------------------------------

extern "C" {

// Room for `size` bytes of text that the page writes before one of the calls below.
char* novaInbox(int size) {
  nova::inbox().resize(static_cast<std::size_t>(std::max(size, 1)));
  return nova::inbox().data();
}

// A KeyboardEvent: its key (the first `keyLength` bytes of the inbox) and code (the next
// `codeLength`), the modifiers held as page_codes' bits. Returns page_codes::keyNotOurs when
// the key is not the game's (the browser keeps it), keyOfTheGame for a key, keyRefused for a
// key refused with a beep. A key arriving between games only reports.
int novaKey(int keyLength, int codeLength, int modifiers) {
  const std::string_view text(nova::inbox().data(), nova::inbox().size());
  nova::BrowserKey event;
  event.key = text.substr(0, static_cast<std::size_t>(keyLength));
  event.code = text.substr(static_cast<std::size_t>(keyLength), static_cast<std::size_t>(codeLength));
  event.ctrl = (modifiers & nova::page_codes::modifierCtrl) != 0;
  event.alt = (modifiers & nova::page_codes::modifierAlt) != 0;
  event.shift = (modifiers & nova::page_codes::modifierShift) != 0;
  event.meta = (modifiers & nova::page_codes::modifierMeta) != 0;
  nova::BrowserKeyText key = nova::keyTextOf(event);
  if (auto* terminal = nova::WebTerminal::active()) {
    if (key.kind == nova::BrowserKeyText::Kind::Key) terminal->arrive(std::move(key.text));
    if (key.kind == nova::BrowserKeyText::Kind::Refused) terminal->bell();
  }
  return static_cast<int>(key.kind);
}

// Pasted text (the first `length` bytes of the inbox, UTF-8), typed as keys.
void novaPaste(int length) {
  auto* terminal = nova::WebTerminal::active();
  if (terminal == nullptr) return;
  int dropped = 0;
  const std::string_view text(nova::inbox().data(), static_cast<std::size_t>(length));
  for (auto& key : nova::pastedKeys(text, nova::pasteLimit, dropped)) terminal->arrive(std::move(key));
  if (dropped > 0) terminal->bell();
}

}  // extern "C"
