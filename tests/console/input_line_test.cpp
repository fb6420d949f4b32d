// Typed line entry: the editor's keys, the limits, the value for a text target and
// "Redo from start".
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/keys.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova {
namespace {

using test::entry;
using test::extendedKey;
using test::Headless;
using test::keysOf;
using test::rowOf;

const std::string left = extendedKey(keys::scan::left), right = extendedKey(keys::scan::right),
                  home = extendedKey(keys::scan::home), end = extendedKey(keys::scan::end),
                  ins = extendedKey(keys::scan::insert), del = extendedKey(keys::scan::del),
                  ctrlLeft = extendedKey(keys::scan::ctrlLeft), ctrlRight = extendedKey(keys::scan::ctrlRight),
                  ctrlEnd = extendedKey(keys::scan::ctrlEnd), up = extendedKey(keys::scan::up),
                  f1 = extendedKey(keys::scan::f1), esc = "\x1b", bs = "\b", tab = "\t", enter = "\r";

// Each key arrives on its own, after the editor has waited for it, so none is typed ahead.
std::string typeOneByOne(Headless& h, const std::vector<std::string>& keys) {
  double at = 0.05;
  for (const std::string& key : keys) {
    h.terminal.typeAt(at, {key});
    at += 0.05;
  }
  return h.console.inputLine();
}

struct EditCase {
  const char* name;
  std::vector<std::string> keys;  // Enter is added
  std::string result;
};

std::vector<std::string> cat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(InputLine, EditingKeys) {
  const EditCase cases[] = {
      {"overwrite", {"5", left, "7"}, "7"},
      {"insert", {"5", left, ins, "7"}, "75"},
      {"cursor left switches insert off", {ins, "5", left, "7"}, "7"},
      {"backspace", cat({keysOf("abc"), {bs}}), "ab"},
      {"backspace at the start deletes under the cursor", cat({keysOf("abc"), {home, bs}}), "bc"},
      {"del", cat({keysOf("abc"), {left, left, del}}), "ac"},
      {"cursor right at the end types a blank", {"a", right, "b"}, "a b"},
      {"home and end", cat({keysOf("bc"), {home, ins, "a", end, "d"}}), "abcd"},
      {"ctrl+k and ctrl+n", cat({keysOf("bc"), {"\x0b", ins, "a", "\x0e", "d"}}), "abcd"},
      {"word left", cat({keysOf("one two"), {ctrlLeft, ins, "x"}}), "one xtwo"},
      {"word left twice", cat({keysOf("one two"), {ctrlLeft, "\x02", "O"}}), "One two"},
      {"word right", cat({keysOf("one two"), {home, ctrlRight, "T"}}), "one Two"},
      {"ctrl+f", cat({keysOf("one two"), {home, "\x06", "T"}}), "one Two"},
      {"ctrl+end deletes to the end", cat({keysOf("abcdef"), {left, left, left, ctrlEnd}}), "abc"},
      {"ctrl+e deletes to the end", cat({keysOf("abcdef"), {home, right, "\x05"}}), "a"},
      {"ctrl+u erases", cat({keysOf("abc"), {"\x15", "z"}}), "z"},
      {"esc erases", cat({keysOf("abc"), {esc}}), ""},
      {"tab blanks to the next multiple of 8", cat({keysOf("ab"), {tab, "c"}}), "ab      c"},
      {"tab at 8 goes to 16", cat({keysOf("abcdefgh"), {tab, "i"}}), "abcdefgh        i"},
      {"ctrl+r toggles insert", cat({keysOf("ac"), {left, "\x12", "b"}}), "abc"},
      {"ignored keys", cat({keysOf("a"), {f1, "\n", "b"}}), "ab"},
      {"refused keys", cat({keysOf("a"), {up, "\x07", "\x0c", "b"}}), "ab"},
      {"other control codes are characters", {"a", "\x01", "b"}, "a\x01" "b"},
      {"move at the start does nothing", {left, home, "x"}, "x"},
      {"backspace keeps insert mode", cat({keysOf("ac"), {left, ins, bs, "b"}}), "bc"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Headless h;
    auto keys = c.keys;
    keys.push_back(enter);
    EXPECT_EQ(typeOneByOne(h, keys), c.result);
  }
}

TEST(InputLine, RefusedKeysBeepAndIgnoredKeysDoNot) {
  Headless h;
  typeOneByOne(h, {"a", up, f1, "\n", extendedKey(keys::scan::pageDown), extendedKey(30), enter});
  EXPECT_EQ(h.terminal.bells(), 3);
}

TEST(InputLine, ShowsPromptEchoesAndEndsTheLine) {
  Headless h;
  h.console.setColor(15);
  h.console.print("Amount ");
  EXPECT_EQ(typeOneByOne(h, entry("42")), "42");
  const Screen& s = h.console.screen();
  EXPECT_EQ(rowOf(s, 1), "Amount ? 42");
  EXPECT_EQ(s.cursorRow(), 2);
  EXPECT_EQ(s.cursorCol(), 1);
}

TEST(InputLine, CursorMarkShownOnlyWhileWaitingWithTheModesShape) {
  Headless h;
  std::vector<CursorShape> seen;  // the shape at every change of what is shown
  h.terminal.onPresent([&](const Screen&, CursorShape cursor) {
    if (seen.empty() || seen.back() != cursor) seen.push_back(cursor);
  });
  h.terminal.typeAt(0.1, {ins});
  h.terminal.typeAt(0.2, {"5"});
  h.terminal.typeAt(0.3, {enter});
  EXPECT_EQ(h.console.inputLine(), "5");
  h.console.idle();
  EXPECT_EQ(seen, (std::vector<CursorShape>{CursorShape::Overwrite, CursorShape::Insert, CursorShape::Hidden}));
}

TEST(InputLine, TextTargetValues) {
  const std::pair<std::string, std::string> cases[] = {
      {"  42  ", "42"}, {"\"4,2\"", "4,2"}, {"", ""}, {"  \"open quote, rest", "open quote, rest"},
      {"\"  x \"  ", "  x "}, {"abc def", "abc def"},
  };
  for (const auto& [typed, value] : cases) {
    SCOPED_TRACE(typed);
    Headless h;
    h.terminal.type(entry(typed));
    EXPECT_EQ(h.console.inputLine(), value);
  }
}

TEST(InputLine, MoreThanOneItemIsRefusedWithRedoFromStart) {
  Headless h;
  h.console.print("Amount ");
  h.terminal.typeAt(0.1, entry("12,5"));
  h.terminal.typeAt(0.5, entry("7"));
  EXPECT_EQ(h.console.inputLine(), "7");
  EXPECT_TRUE(test::screenMatches(h.console.screen(), {"Amount ? 12,5", "", "Redo from start", "? 7"}));
  // A quoted item followed by more text is refused too.
  h.terminal.type(entry("\"a\" b"));
  h.terminal.typeAt(1.0, entry("ok"));
  EXPECT_EQ(h.console.inputLine(), "ok");
  EXPECT_EQ(rowOf(h.console.screen(), 7), "Redo from start");
}

TEST(InputLine, EntryIsLimitedTo255CharactersWithABeep) {
  Headless h;
  std::vector<std::string> keys(256, "a");
  keys.push_back(enter);
  EXPECT_EQ(typeOneByOne(h, keys).size(), 255u);
  EXPECT_EQ(h.terminal.bells(), 1);
}

TEST(InputLine, TypeAheadIsPlacedInGroupsOfSixteenAndAGroupThatDoesNotFitIsRefusedWhole) {
  Headless h;
  // 250 characters typed one by one, then 20 typed ahead at once: a group of 16 that
  // would pass 255 is refused with one beep, the 4 after it fit.
  std::vector<std::string> first(250, "a");
  for (std::size_t i = 0; i < first.size(); ++i) h.terminal.typeAt(0.01 * (i + 1), {first[i]});
  std::vector<std::string> burst(20, "b");
  burst.push_back(enter);
  h.terminal.typeAt(5.0, burst);
  const std::string typed = h.console.inputLine();
  EXPECT_EQ(typed, std::string(250, 'a') + "bbbb");
  EXPECT_EQ(h.terminal.bells(), 1);
}

TEST(InputLine, LongEntryWrapsAndScrollsWithTheScreen) {
  Headless h;
  h.console.locate(24, 70);
  h.terminal.type(entry(std::string(20, 'x')));
  EXPECT_EQ(h.console.inputLine(), std::string(20, 'x'));
  const Screen& s = h.console.screen();
  // The entry scrolled the screen once as it wrapped, and Enter's line end once more.
  EXPECT_EQ(rowOf(s, 22), std::string(69, ' ') + "? " + std::string(9, 'x'));
  EXPECT_EQ(rowOf(s, 23), std::string(11, 'x'));
  EXPECT_EQ(rowOf(s, 24), "");
}

TEST(InputLine, EntryThatEndsInColumn80IsEndedByOneLineEnd) {
  struct Case {
    int row;           // where the entry is typed
    int entryRow;      // where it stands once Enter has ended the line
    int nextRow;       // where the next text goes
    bool scrolledOnce; // rows 1-24 moved up by one row
  };
  for (const Case c : {Case{10, 10, 11, false}, Case{24, 23, 24, true}, Case{25, 25, 24, true}}) {
    SCOPED_TRACE(c.row);
    Headless h;
    h.console.print("top");
    h.console.locate(c.row, 11);
    h.console.print("To Engines ");
    // Where the cursor stood at each wait for a key, and whether row 1 was still in place.
    std::vector<std::pair<int, int>> cursorAtWaits;
    bool scrolledWhileTyping = false;
    h.terminal.onPresent([&](const Screen& s, CursorShape cursor) {
      if (cursor != CursorShape::Hidden) {
        cursorAtWaits.emplace_back(s.cursorRow(), s.cursorCol());
        if (rowOf(s, 1) != "top") scrolledWhileTyping = true;
      }
    });
    const std::string typed = std::string(54, '0') + "100";  // from column 24 up to column 80
    EXPECT_EQ(typeOneByOne(h, cat({keysOf(typed), {enter}})), typed);
    h.console.print("To Life Support ");

    const Screen& s = h.console.screen();
    EXPECT_FALSE(scrolledWhileTyping);
    ASSERT_FALSE(cursorAtWaits.empty());
    EXPECT_EQ(cursorAtWaits.front(), std::make_pair(c.row, 24)) << "the entry starts where \"? \" left off";
    EXPECT_EQ(cursorAtWaits.back(), std::make_pair(c.row, 81)) << "a full row keeps the cursor on it";
    EXPECT_EQ(rowOf(s, c.entryRow), std::string(10, ' ') + "To Engines ? " + typed);
    EXPECT_EQ(s.cursorRow(), c.nextRow);
    EXPECT_EQ(rowOf(s, c.nextRow), "To Life Support");
    EXPECT_EQ(rowOf(s, 1) == "top", !c.scrolledOnce);
    if (c.row == 24) {
      EXPECT_EQ(rowOf(s, 22), "") << "one scroll, not two";
    }
  }
}

TEST(InputLine, CursorAtTheEndStandsBehindTheLastCharacterWhateverWasTypedBefore) {
  // "? " ends in column 80: the empty entry's cursor is column 81 of that row, before typing
  // and after a character typed and rubbed out again; so is the end of an entry shortened
  // back to column 80.
  struct Case {
    int col;                        // where "? " is written
    std::vector<std::string> keys;  // Enter follows
    std::pair<int, int> cursor;     // at the last wait
  };
  const std::vector<Case> cases = {
      {79, {}, {5, 81}},
      {79, {"a", bs}, {5, 81}},
      {1, cat({keysOf(std::string(80, 'x')), {bs, bs}}), {5, 81}},  // 78 left: columns 3 to 80
  };
  for (const Case& c : cases) {
    Headless h;
    h.console.locate(5, c.col);
    std::pair<int, int> last{};
    h.terminal.onPresent([&](const Screen& s, CursorShape cursor) {
      if (cursor != CursorShape::Hidden) last = {s.cursorRow(), s.cursorCol()};
    });
    typeOneByOne(h, cat({c.keys, {enter}}));
    EXPECT_EQ(last, c.cursor) << c.keys.size() << " keys";
    EXPECT_EQ(h.console.screen().cursorRow(), 6) << "Enter's line end counts from that row";
  }
}

TEST(InputLine, EntryOnRow25WrapsOntoRow24AndEditsInPlace) {
  Headless h;
  h.console.locate(25, 70);
  // 20 characters from column 72: 9 on row 25, then the wrap scrolls rows 1-24 and the
  // rest goes to row 24. Home and a changed first character land back on row 25.
  std::string typed = std::string(20, 'x');
  EXPECT_EQ(typeOneByOne(h, cat({keysOf(typed), {home, "y", enter}})), "y" + typed.substr(1));
  const Screen& s = h.console.screen();
  EXPECT_EQ(rowOf(s, 25), std::string(69, ' ') + "? y" + std::string(8, 'x'));
  EXPECT_EQ(rowOf(s, 23), std::string(11, 'x')) << "the wrapped part moved up with Enter's line end";
  EXPECT_EQ(s.cursorRow(), 24);
}

TEST(InputLine, DeletingRedrawsTheTailAsBlanks) {
  Headless h;
  typeOneByOne(h, cat({keysOf("abcdef"), {home, del, del, enter}}));
  EXPECT_EQ(rowOf(h.console.screen(), 1), "? cdef");
}

TEST(InputLine, CtrlCWritesBreakAtTheEndAndEndsAfterAKey) {
  Headless h;
  h.console.print("To Engines ");
  h.terminal.type({"1", "2", "3", home});
  h.terminal.typeAt(0.1, {"\x03", "q"});
  h.terminal.typeAt(1.0, {"k"});
  const int status = h.runToExit([&] { h.console.inputLine(); });
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(test::screenMatches(h.console.screen(),
                                  {"To Engines ? 123*Break*", "Hit any key to return to system"}));
  EXPECT_EQ(h.console.screen().cursorRow(), 3);
  EXPECT_GE(h.clock.elapsedSeconds(), 1.0) << "the key typed before the message was discarded";
}

TEST(InputLine, CtrlBreakInTheQueueBreaksTheEntryButIsDiscardedByPollKey) {
  Headless h;
  h.terminal.type({keys::ctrlBreak, "x"});
  EXPECT_EQ(h.console.pollKey(), "x");
  EXPECT_EQ(h.console.pollKey(), "");
  h.terminal.type({"5", keys::ctrlBreak});
  h.terminal.typeAt(1.0, {"k"});
  EXPECT_EQ(h.runToExit([&] { h.console.inputLine(); }), 1);
  EXPECT_EQ(rowOf(h.console.screen(), 1), "? 5*Break*");
}

}  // namespace
}  // namespace nova
