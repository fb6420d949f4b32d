/*
 * Carries out the game's printing, key reading, waiting and tones on a terminal, a clock and a
 * speaker. Text goes into screen_ in memory and shows when a wait, a queued tone or the end
 * presents it. Keys arrive through takeArrivedKeys into keys_, from which polling, blocking reads
 * and line entry take them. A request to end, a fault, a break and the normal end all leave by
 * throwing ProgramExit, so code above must let it pass. The last clock reading is kept as the base
 * for timed waits.
 */
#include "console/console.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "console/entry_layout.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "console/number_text.h"
#include "console/single.h"
#include "console/time_of_day.h"
#include "console/value_of.h"

namespace nova {

namespace {

// Keys typed ahead: as many as the PC kept while the game is between entries, so that a full
// store drains within a couple of seconds at the screens that take one key a step; a whole
// paste while an entry is being typed, which takes it at once.
constexpr std::size_t typeAheadCapacity = 15;
constexpr std::size_t entryTypeAheadCapacity = 4096;
constexpr Extended ticksPerSecond = 18.2L;
// Tone lengths are rounded to 1/22 of a tick, about 2.5 ms.
constexpr Extended toneUnitsPerTick = 22;
constexpr std::int64_t errorPauseMicros = 300000;

// Marks the console as inside an entry for the lifetime of one line editor.
class EntryScope {
 public:
  // The former value is put back, not simply false, and the destructor does so also when a break
  // or a request to end leaves the entry by an exception.
  explicit EntryScope(bool& inEntry) : inEntry_(inEntry), was_(inEntry) { inEntry_ = true; }
  ~EntryScope() { inEntry_ = was_; }
  EntryScope(const EntryScope&) = delete;
  EntryScope& operator=(const EntryScope&) = delete;

 private:
  bool& inEntry_;
  bool was_;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The value of an entry for a text target, or nothing when more than one item was typed.
std::optional<std::string> textTarget(const std::string& entry) {
  // Examples: an empty entry gives an empty text, which is valid; "a,b" in quotes gives a,b; the
  // same without quotes gives nothing, and inputLine asks again.
  std::size_t i = 0;
  while (i < entry.size() && isBlank(entry[i])) ++i;
  std::string value;
  if (i < entry.size() && entry[i] == '"') {
    const std::size_t close = entry.find('"', i + 1);
    // A quote that is never closed takes the rest of the entry, trailing blanks included.
    if (close == std::string::npos) return entry.substr(i + 1);
    value = entry.substr(i + 1, close - i - 1);
    i = close + 1;
  } else {
    // Unquoted, the first comma ends the value and remains unread, so even "a," counts as more
    // than one item.
    const std::size_t comma = entry.find(',', i);
    const std::size_t stop = comma == std::string::npos ? entry.size() : comma;
    value = entry.substr(i, stop - i);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    i = stop;
  }
  while (i < entry.size() && isBlank(entry[i])) ++i;
  if (i < entry.size()) return std::nullopt;
  return value;
}

}  // namespace

Console::Console(Terminal& terminal, Clock& clock, Speaker& speaker)
    : terminal_(terminal), clock_(clock), speaker_(speaker) {}

// ---- Screen ---------------------------------------------------------------------------

void Console::setTextMode() {
  if (textMode_) return;
  textMode_ = true;
  screen_.clear();
}

void Console::clear() { screen_.clear(); }

void Console::setColor(int foreground) {
  if (foreground < 0 || foreground > 31) raise(FaultKind::IllegalFunctionCall);
  screen_.setForeground(foreground);
}

void Console::setColor(int foreground, int background) {
  if (background < 0 || background > 15) raise(FaultKind::IllegalFunctionCall);
  setColor(foreground);
  screen_.setBackground(background);
}

// Each overload checks its own argument before calling the narrower one, so all the values are
// checked before any colour is set.
void Console::setColor(int foreground, int background, int border) {
  if (border < 0 || border > 15) raise(FaultKind::IllegalFunctionCall);
  setColor(foreground, background);
  screen_.setBorder(border);
}

void Console::locate(int row, int col) {
  if (row < 1 || row > Screen::rows || col < 1 || col > Screen::cols) raise(FaultKind::IllegalFunctionCall);
  screen_.moveCursor(row, col);
}

// Moves a text that does not fit to a new line as a whole. In 80 columns with the cursor at 71, 10
// columns are left and 11 characters start a new line. At column 1 a longer text is written as it
// is, since a line break would gain nothing.
void Console::fit(std::size_t length) {
  const int left = Screen::cols + 1 - screen_.cursorCol();
  if (length > static_cast<std::size_t>(left) && screen_.cursorCol() != 1) screen_.lineEnd();
}

void Console::writeText(std::string_view text) { screen_.writeText(text); }

void Console::print(std::string_view text) {
  fit(text.size());
  writeText(text);
}

void Console::printLine(std::string_view text) {
  print(text);
  screen_.lineEnd();
}

// The blank after the number is part of the text that has to fit, so it can be what pushes the
// number to the next line.
void Console::printNumber(float x) { print(numberText(x) + ' '); }

void Console::printNumberLine(float x) {
  printNumber(x);
  screen_.lineEnd();
}

// The count wraps at the screen width: with 80 columns 85 gives 5 blanks and 80 gives none.
// Negative counts give none either.
void Console::spaces(int n) {
  const int count = (n > 0 ? n : 0) % Screen::cols;
  for (int i = 0; i < count; ++i) screen_.writeChar(' ');
}

// ---- Keys and waiting -----------------------------------------------------------------

void Console::takeArrivedKeys(std::int64_t timeoutMicros) {
  const WaitResult result = terminal_.wait(timeoutMicros, keys_);
  // A full store keeps the keys typed first, in the order of typing, and refuses each key that
  // finds it full with a beep, inside an entry (where the store is larger) as elsewhere.
  const std::size_t capacity = inEntry_ ? entryTypeAheadCapacity : typeAheadCapacity;
  if (keys_.size() > capacity) {
    // With 18 keys and room for 15 there are three beeps, and the three newest go. What is left of
    // a long paste after an entry is cut down the same way by the first wait outside one.
    for (std::size_t refused = keys_.size() - capacity; refused > 0; --refused) beep();
    keys_.resize(capacity);
  }
  if (result.endRequested) {
    speaker_.stop();
    throw ProgramExit{result.exitStatus};
  }
}

void Console::idle() {
  terminal_.present(screen_, cursor_);
  takeArrivedKeys(clock_.microsToNextHundredth());
}

void Console::idle(float mark, float seconds) {
  terminal_.present(screen_, cursor_);
  takeArrivedKeys(microsUntilElapsed(mark, seconds));
}

// Turns a wait of the game's into one sleep up to the hundredth at which its own comparison will
// come true. Without such a hundredth it falls back to waking at the next one.
std::int64_t Console::microsUntilElapsed(float mark, float seconds) {
  const std::optional<std::int32_t> ending = firstHundredthElapsed(lastReading_, mark, seconds);
  if (!ending) return clock_.microsToNextHundredth();
  const std::int64_t micros = clock_.microsToHundredth(*ending);
  // Further off than from the last reading's hundredth, the clock has passed that hundredth
  // or been set back since: the next reading tells, at once.
  const std::int64_t ahead = (*ending - lastReading_ + hundredthsPerDay) % hundredthsPerDay;
  // The modulo carries the distance over midnight: from hundredth 8639990 to 5 it is 15, not a
  // negative number. A longer answer from the clock would mean sleeping almost a day for a moment
  // already gone.
  return micros <= ahead * microsPerHundredth ? micros : 0;
}

void Console::expect(KeyWait what) {
  if (what == expected_) return;
  expected_ = what;
  terminal_.expect(what);
}

void Console::idleUntilKey() {
  terminal_.present(screen_, cursor_);
  takeArrivedKeys(Terminal::noDeadline);
}

// Gives an empty text when no key is waiting. Ctrl-Break is dropped here, not acted on.
std::string Console::pollKey() {
  takeArrivedKeys(0);
  while (!keys_.empty()) {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    if (key != keys::ctrlBreak) return key;
  }
  return {};
}

// The poll comes first, so that keys still held by the terminal are thrown away as well.
void Console::discardKeys() {
  takeArrivedKeys(0);
  keys_.clear();
}

// Keys already waiting are returned without presenting the screen. Unlike pollKey it hands
// Ctrl-Break to the caller, which must deal with it.
std::string Console::nextKeyBlocking(CursorShape shape) {
  cursor_ = shape;
  for (;;) {
    takeArrivedKeys(0);
    if (!keys_.empty()) break;
    idleUntilKey();
  }
  cursor_ = CursorShape::Hidden;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

// ---- Line entry -----------------------------------------------------------------------

std::string Console::inputLine() {
  expect(KeyWait::Entry);
  for (;;) {
    writeText("? ");
    const auto entry = editLine();
    if (auto value = textTarget(entry)) return *value;
    screen_.lineEnd();
    writeText("Redo from start");
    screen_.lineEnd();
  }
}

LineEditor::Effect Console::editWith(LineEditor& editor, const std::string& key) {
  if (!LineEditor::isCharacterKey(key)) return editor.handleKey(key);
  // Characters that were waiting behind this one go in with it, as one group.
  std::vector<unsigned char> group{static_cast<unsigned char>(key[0])};
  // Only keys at the front are taken and the first editing key ends the group, so the order of
  // typing is kept.
  while (group.size() < LineEditor::typeAheadGroup && !keys_.empty() &&
         LineEditor::isCharacterKey(keys_.front())) {
    group.push_back(static_cast<unsigned char>(keys_.front()[0]));
    keys_.pop_front();
  }
  return editor.typeGroup(group);
}

std::string Console::editLine() {
  const EntryScope inEntry(inEntry_);
  LineEditor editor;
  EntryLayout layout(screen_);
  for (;;) {
    layout.placeCursor(editor.cursor());
    const std::string key =
        nextKeyBlocking(editor.insertMode() ? CursorShape::Insert : CursorShape::Overwrite);
    const LineEditor::Effect effect = editWith(editor, key);
    if (effect.beep) beep();
    if (effect.outcome == LineEditor::Outcome::Break) {
      // The cursor goes behind the whole entry first, so that the break message does not overwrite
      // what was typed.
      layout.placeCursor(editor.entry().size());
      breakProgram();
    }
    layout.show(editor.entry());
    if (effect.outcome == LineEditor::Outcome::Enter) {
      layout.placeCursor(editor.cursor());
      screen_.lineEnd();
      return editor.entry();
    }
  }
}

double Console::valueOf(std::string_view text) {
  const TextValue result = valueOfText(text);
  if (result.fault) raise(*result.fault);
  return result.value;
}

std::optional<double> Console::checkedValueOf(std::string_view text) {
  const TextValue result = valueOfText(text);
  if (result.fault) return std::nullopt;
  return result.value;
}

// ---- Clock, tones, random numbers -----------------------------------------------------

float Console::clock() {
  // The whole hundredth is kept beside the float handed out, so that microsUntilElapsed counts
  // from exactly the reading the game has seen.
  lastReading_ = clock_.hundredthsOfDay();
  return clockReading(lastReading_);
}

void Console::tone(int frequency, float ticks) {
  // The negated range also refuses NaN. A frequency of 0 is let through although it lies below 37.
  if (!(ticks >= 0 && ticks <= 65535) || (frequency != 0 && (frequency < 37 || frequency > 32767))) {
    raise(FaultKind::IllegalFunctionCall);
  }
  // Zero ticks silences the speaker and moves the end of the queue to now, so the next tone need
  // not wait.
  if (ticks == 0) {
    speaker_.stop();
    toneEnd_ = clock_.monotonicMicros();
    return;
  }
  // Whole units of 1/22 tick, halves to even (the default rounding mode).
  Extended units = nearestWhole(static_cast<Extended>(ticks) * toneUnitsPerTick);
  if (units > 65535) units = 65535;
  // Less than half a unit rounds to nothing: 0.02 ticks are 0.44 units, and no tone is played.
  if (units == 0) return;

  std::int64_t now = clock_.monotonicMicros();
  // A tone still sounding holds the game up until it ends; the screen is presented first because
  // nothing else will show it during the sleep.
  if (now < toneEnd_) {
    terminal_.present(screen_, cursor_);
    clock_.sleepUntil(toneEnd_);
    now = clock_.monotonicMicros();
  }
  const std::int64_t start = std::max(now, toneEnd_);
  // For 18.2 ticks, 400.4 units round to 400, which makes 999 ms.
  const auto millis = nearestWholeAwayFromZero(units * 1000 / (toneUnitsPerTick * ticksPerSecond));
  const std::int64_t duration = static_cast<std::int64_t>(millis) * 1000;
  speaker_.play(frequency, start, duration);
  toneEnd_ = start + duration;
}

float Console::random(float x) { return random_.next(x); }

void Console::seedRandom(double v) { random_.reseed(v); }

// ---- The end --------------------------------------------------------------------------

void Console::end() {
  speaker_.stop();
  terminal_.present(screen_, CursorShape::Hidden);
  throw ProgramExit{0};
}

void Console::fail(FaultKind kind) {
  speaker_.stop();
  // The message starts on a line of its own, unless the cursor is already at the start of one.
  if (screen_.cursorCol() != 1) screen_.lineEnd();
  writeText(std::string(faultMessage(kind)) + " in " + location_);
  hitAnyKeyAndExit(1);
}

void Console::breakProgram() {
  speaker_.stop();
  discardKeys();
  writeText("*Break*");
  hitAnyKeyAndExit(1);
}

void Console::hitAnyKeyAndExit(int status) {
  screen_.lineEnd();
  writeText("Hit any key to return to system");
  expect(KeyWait::Nothing);
  // For 0.3 seconds keys are collected but not accepted, then discarded, so that one typed just
  // before the error cannot dismiss the message unread.
  const std::int64_t until = clock_.monotonicMicros() + errorPauseMicros;
  while (clock_.monotonicMicros() < until) idle();
  discardKeys();
  expect(KeyWait::AnyKey);
  std::string key;
  // Ctrl-Break does not count as the key asked for; the wait simply goes on.
  do key = nextKeyBlocking(CursorShape::Hidden);
  while (key == keys::ctrlBreak);
  screen_.lineEnd();
  terminal_.present(screen_, CursorShape::Hidden);
  throw ProgramExit{status};
}

}  // namespace nova
