// What the terminal's description (terminfo) says the terminal can do, and what the game
// makes of it: whether TERM names a terminal the game can run on, whether the description's
// colour tables are within what ncurses can be asked to make, and the cursor's shapes. The
// description is read through terminfo's own calls; nothing here draws.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/devices.h"

namespace nova {

namespace terminfo {

// Why TERM names no terminal the game can run on (unset, unknown, without a description, or
// unable to position the cursor), in one line with its control characters escaped; nothing
// when it will do. Reads the description and lets it go again.
std::optional<std::string> typeProblem();

// A string capability of the current terminal; empty when it has none.
std::string capability(const char* name);
// A capability without its padding marks ("$<5>"), for writing it out directly.
std::string withoutPadding(std::string text);
// Emptied where ncurses keeps it, so that nothing it does sends it again.
void erase(const char* name);

// Whether start_color may be called: it makes tables as large as the description's colours
// and pairs say, so a description beyond any real terminal's (a broken or hostile one) would
// take minutes and gigabytes, and ncurses has no call to ask for fewer.
bool colourTablesWithinReach();

}  // namespace terminfo

// The cursor's shape set by DECSCUSR (a blinking underline to overwrite, a blinking block to
// insert), and which of them the terminal shows now. Filling the capability with the style's
// number may fail (tiparm answers nothing when memory runs out) or give more than one control
// sequence (a description that prints characters): nothing is written then, and the next
// change tries again.
class CursorStyle {
 public:
  // Fills a capability with one number, as tiparm does; null when it cannot.
  using Fill = std::function<const char*(const char* capability, int number)>;

  // No style: the terminal's own cursor throughout.
  CursorStyle() = default;
  // From the terminal's description: its own Ss and Se (empty when it has none) and TERM. An
  // Ss is used only when it takes one number; without one, the xterm family gets xterm's.
  CursorStyle(std::string_view set, std::string_view reset, std::string_view term, Fill fill);

  // Whether tiparm can fill a capability's text given one number and make from it no more than
  // a style needs: the number (%p1) in decimal (%d), constants (%{n}), arithmetic, comparisons
  // and conditions, and a literal %. Characters (%c), other formats, strings, variables and
  // further parameters are refused.
  static bool takesOneNumber(std::string_view text);

  bool used() const { return !set_.empty(); }
  // The bytes that show `shape`, a visible cursor; empty when the terminal shows it already.
  std::string change(CursorShape shape);
  // The bytes that give the terminal its own cursor back when one of ours is shown; none is
  // shown afterwards.
  std::string giveBack();
  // Another program had the terminal: what it shows is not known, so the next change writes.
  void forget() { shown_ = -1; }
  // The bytes of giveBack() whatever is shown: for the restore from a signal handler.
  const std::string& resetBytes() const { return reset_; }

 private:
  std::string set_;  // DECSCUSR with one parameter, or empty when not used
  std::string reset_;
  Fill fill_;
  int shown_ = -1;  // the style shown; -1: the terminal's own, or not known
};

}  // namespace nova
