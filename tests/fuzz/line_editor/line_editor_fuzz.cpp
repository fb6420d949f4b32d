// The line editor on any key sequence, alone and through the real Console::inputLine.
//
// Input: the row and column where the entry is asked for, then keys:
//   0x00 s   the extended key of scan code s ("\0" and s; s = 0 is the Ctrl+Break marker)
//   0x01 n   the next n % 40 keys arrive together (type-ahead); inside, 0x01 is the character 1
//   other    the one-character key of that code
//
// Alone: entry() never exceeds 255 characters, cursor() stays within 0..entry().size(), and a
// character group refused with a beep changes nothing.
// Through the console (Enter, Ctrl+C and Ctrl+Break left out, then one Enter at the end):
// whenever the console waits for a key, the cells from the one after "? " show the entry,
// blanks where a longer entry stood and nothing else changed; the screen cursor stands on the
// entry's cursor, with the shape of the mode. A line with no comma and no opening quote is
// taken, as the entry without its outer blanks.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "fuzz/fuzz_support.h"
#include "support/headless.h"

namespace {

using nova::Cell;
using nova::CursorShape;
using nova::LineEditor;
using nova::Screen;
using nova::fuzz::printable;
using Batch = std::vector<std::string>;

constexpr char filler = '.';

struct Input {
  int row = 1;
  int col = 1;
  std::vector<Batch> batches;
};

Input readInput(nova::fuzz::Reader& in) {
  Input input;
  input.row = 1 + in.next() % Screen::viewportRows;
  input.col = 1 + in.next() % Screen::cols;
  auto key = [&](std::uint8_t byte) {
    return byte == 0 ? nova::keys::extended(in.next()) : nova::keys::character(byte);
  };
  while (!in.empty()) {
    const std::uint8_t byte = in.next();
    if (byte != 1) {
      input.batches.push_back({key(byte)});
      continue;
    }
    Batch batch;
    for (int n = in.next() % 40; n > 0 && !in.empty(); --n) batch.push_back(key(in.next()));
    if (!batch.empty()) input.batches.push_back(std::move(batch));
  }
  return input;
}

// Keys that arrive together are handled as the editor meets them: a character key takes the
// character keys right behind it along, up to a group of 16. `step` sees each key or group
// with the state before it.
template <typename Step>
void handleBatch(LineEditor& editor, const Batch& keys, Step step) {
  for (std::size_t i = 0; i < keys.size();) {
    const std::string before = editor.entry();
    const std::size_t cursorBefore = editor.cursor();
    if (LineEditor::isCharacterKey(keys[i])) {
      std::vector<unsigned char> group;
      while (i < keys.size() && group.size() < LineEditor::typeAheadGroup &&
             LineEditor::isCharacterKey(keys[i]))
        group.push_back(static_cast<unsigned char>(keys[i++][0]));
      step(editor.typeGroup(group), true, before, cursorBefore);
    } else {
      step(editor.handleKey(keys[i++]), false, before, cursorBefore);
    }
  }
}

void checkAlone(const std::vector<Batch>& batches) {
  LineEditor editor;
  for (const Batch& batch : batches) {
    handleBatch(
        editor, batch,
        [&](LineEditor::Effect effect, bool group, const std::string& before, std::size_t cursorBefore) {
          if (effect.outcome != LineEditor::Outcome::Continue) {
            editor = LineEditor();  // the entry is over; the next one starts afresh
            return;
          }
          auto state = [&] {
            return "entry \"" + printable(editor.entry()) + "\", cursor " + std::to_string(editor.cursor());
          };
          FUZZ_CHECK(editor.entry().size() <= LineEditor::maxLength, state());
          FUZZ_CHECK(editor.cursor() <= editor.entry().size(), state());
          if (group && effect.beep) {
            FUZZ_CHECK(editor.entry() == before && editor.cursor() == cursorBefore,
                       state() + " after a refused group, was \"" + printable(before) + "\"");
          }
        });
  }
}

// Hands out one batch of keys each time the console idles, and checks the screen each time it
// is shown, against an editor fed the same keys.
class EditorTerminal : public nova::Terminal {
 public:
  EditorTerminal(std::vector<Batch> batches, int questionCell, std::uint64_t scrolls)
      : batches_(std::move(batches)), questionCell_(questionCell), scrollsBefore_(scrolls) {}

  FUZZ_UNCOVERED void present(const Screen& screen, CursorShape cursor) override {
    if (!entered_) check(screen, cursor);
  }

  nova::WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override {
    if (timeoutMicros == 0) return {};
    if (entered_) {  // the line was refused and "? " asked again: that is all this run does
      refused_ = true;
      return {true, 0};
    }
    if (next_ == batches_.size()) {
      keys.emplace_back("\r");
      entered_ = true;
      return {};
    }
    const Batch& batch = batches_[next_++];
    keys.insert(keys.end(), batch.begin(), batch.end());
    // The console redraws after every key or group, so every length on the way has been shown.
    handleBatch(reference_, batch, [&](LineEditor::Effect effect, bool, const std::string&, std::size_t) {
      if (effect.beep) ++beeps_;
      longest_ = std::max(longest_, reference_.entry().size());
    });
    return {};
  }

  void bell() override { ++bells_; }
  void expect(nova::KeyWait /*what*/) override {}

  const LineEditor& reference() const { return reference_; }
  bool refused() const { return refused_; }
  int beeps() const { return beeps_; }
  int bells() const { return bells_; }

 private:
  FUZZ_UNCOVERED void check(const Screen& screen, CursorShape shape) const {
    const std::string& entry = reference_.entry();
    const int shift = static_cast<int>(screen.scrollCount() - scrollsBefore_) * Screen::cols;
    const int first = questionCell_ + 2 - shift;  // where the entry's first character is now
    auto state = [&] {
      return "entry \"" + printable(entry) + "\", cursor " + std::to_string(reference_.cursor());
    };

    // The cells of "? " and of the longest entry shown, and a few on either side.
    constexpr int margin = 4;
    const int viewportCells = Screen::viewportRows * Screen::cols;
    const int from = std::max(0, first - 2 - margin);
    const int to = std::min(viewportCells, first + static_cast<int>(longest_) + margin);
    for (int cell = from; cell < to; ++cell) {
      const int i = cell - first;
      char expected = filler;
      if (i == -2)
        expected = '?';
      else if (i == -1 || (i >= 0 && i < static_cast<int>(longest_)))
        expected = ' ';
      else if (cell >= viewportCells - shift)
        expected = ' ';  // a row that scrolled in
      if (i >= 0 && i < static_cast<int>(entry.size())) expected = entry[static_cast<std::size_t>(i)];
      const Cell shown = screen.cell(cell / Screen::cols + 1, cell % Screen::cols + 1);
      FUZZ_CHECK(shown.ch == static_cast<unsigned char>(expected),
                 state() + ": cell " + std::to_string(cell / Screen::cols + 1) + "," +
                     std::to_string(cell % Screen::cols + 1) + " shows \"" +
                     printable(std::string(1, static_cast<char>(shown.ch))) + "\", not \"" +
                     printable(std::string(1, expected)) + "\"");
    }
    // The screen cursor stands where the entry's cursor writes next. Column 81 of a row (behind
    // a character in column 80) and column 1 of the row below are the same such place.
    const int at = first + static_cast<int>(reference_.cursor());
    const int shown = (screen.cursorRow() - 1) * Screen::cols + (screen.cursorCol() - 1);
    FUZZ_CHECK(shown == at, state() + ": screen cursor at " + std::to_string(screen.cursorRow()) + "," +
                                std::to_string(screen.cursorCol()) + ", not in front of cell " +
                                std::to_string(at / Screen::cols + 1) + "," +
                                std::to_string(at % Screen::cols + 1));
    FUZZ_CHECK(shape == (reference_.insertMode() ? CursorShape::Insert : CursorShape::Overwrite),
               state() + ": cursor shape");
  }

  std::vector<Batch> batches_;
  int questionCell_;  // the cell of "?" when it was written
  std::uint64_t scrollsBefore_;
  std::size_t next_ = 0;
  LineEditor reference_;
  std::size_t longest_ = 0;
  bool entered_ = false;
  bool refused_ = false;
  int beeps_ = 0;
  int bells_ = 0;
};

void checkThroughConsole(const Input& input) {
  std::vector<Batch> batches;
  for (const Batch& batch : input.batches) {
    Batch kept;
    for (const std::string& key : batch) {
      if (key != "\r" && key != "\x03" && key != nova::keys::ctrlBreak) kept.push_back(key);
    }
    if (!kept.empty()) batches.push_back(std::move(kept));
  }

  nova::test::VirtualClock clock;
  nova::test::RecordingSpeaker speaker;
  const int questionCell = (input.row - 1) * Screen::cols + (input.col - 1);
  EditorTerminal terminal(batches, questionCell, 0);
  nova::Console console(terminal, clock, speaker);
  // Filler on the rows that the checked cells come from (a row above "? " to the four rows an
  // entry of 255 can reach), so that a stray write shows; a full row leaves the cursor at
  // column 81 without scrolling.
  for (int row = std::max(1, input.row - 1); row <= std::min(Screen::viewportRows, input.row + 4); ++row) {
    console.locate(row, 1);
    console.print(std::string(Screen::cols, filler));
  }
  console.locate(input.row, input.col);

  std::string value;
  try {
    value = console.inputLine();
  } catch (const nova::ProgramExit&) {
  }
  const std::string& entry = terminal.reference().entry();
  const std::string state = "entry \"" + printable(entry) + "\"";
  FUZZ_CHECK(terminal.bells() == terminal.beeps(), state + ": bells");

  const std::size_t start = entry.find_first_not_of(' ');
  const bool plain =
      entry.find(',') == std::string::npos && (start == std::string::npos || entry[start] != '"');
  if (!plain) return;
  FUZZ_CHECK(!terminal.refused(), state + " was refused");
  const std::size_t end = entry.find_last_not_of(' ');
  const std::string trimmed = start == std::string::npos ? "" : entry.substr(start, end - start + 1);
  FUZZ_CHECK(value == trimmed, state + " gave \"" + printable(value) + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nova::fuzz::Reader in(data, size);
  const Input input = readInput(in);
  checkAlone(input.batches);
  checkThroughConsole(input);
  return 0;
}
