/*
 * Checks a Screen against expected text rows or colour maps and turns the differences into a
 * GoogleTest result. Both kinds of comparison walk rows and columns counted from 1, so vectors and
 * strings are indexed with one less. They gather the differences in a stream and succeed only when
 * the count is zero. Rows are compared at full width; trailing blanks are removed only for
 * listings and for the rows handed to callers.
 */
#include "support/golden.h"

#include <sstream>

namespace nova::test {

namespace {

// The mask keeps the index within the sixteen digits whatever the value: 14 gives 'e', 17 gives
// '1'.
char hexDigit(int value) { return "0123456789abcdef"[value & 15]; }

// Taking an unsigned char keeps high bytes positive, so 0xc6 prints as \xc6 and not as a
// sign-extended number.
std::string printable(unsigned char c) {
  if (c >= 32 && c < 127) return std::string(1, static_cast<char>(c));
  std::ostringstream out;
  out << "\\x" << std::hex << static_cast<int>(c);
  return out.str();
}

::testing::AssertionResult mapMatches(const Screen& screen, const std::vector<std::string>& map,
                                      bool foreground) {
  std::ostringstream diff;
  int differences = 0;
  for (int row = 1; row <= static_cast<int>(map.size()) && row <= Screen::rows; ++row) {
    const std::string& line = map[row - 1];
    for (int col = 1; col <= static_cast<int>(line.size()) && col <= Screen::cols; ++col) {
      const char want = line[col - 1];
      if (want == ' ') continue;
      const Cell cell = screen.cell(row, col);
      const char got = hexDigit(foreground ? cell.fg : cell.bg);
      // The count goes up only on a mismatch, and goes on past 40: the listing is cut short while
      // the total stays exact.
      if (got != want && differences++ < 40) {
        diff << "  row " << row << " col " << col << " ('" << printable(cell.ch) << "'): colour " << got
             << ", expected " << want << "\n";
      }
    }
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << " cells differ in "
                                       << (foreground ? "foreground" : "background") << ":\n"
                                       << diff.str();
}

}  // namespace

std::string rowOf(const Screen& screen, int row) {
  std::string text = screen.rowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<std::string> screenRows(const Screen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= Screen::rows; ++row) rows.push_back(rowOf(screen, row));
  return rows;
}

::testing::AssertionResult screenMatches(const Screen& screen, const std::vector<std::string>& rows) {
  std::ostringstream diff;
  int differences = 0;
  for (int row = 1; row <= Screen::rows; ++row) {
    std::string want = row <= static_cast<int>(rows.size()) ? rows[row - 1] : std::string();
    // Pads a short or absent row and cuts a longer one, so that both strings can be indexed by the
    // same columns.
    want.resize(Screen::cols, ' ');
    const std::string got = screen.rowText(row);
    if (got == want) continue;
    diff << "  row " << row << ":\n    got      |" << rowOf(screen, row) << "|\n    expected |"
         << (row <= static_cast<int>(rows.size()) ? rows[row - 1] : std::string()) << "|\n";
    for (int col = 1; col <= Screen::cols; ++col) {
      // The limit of 60 is shared by the whole screen and holds back only these column lines; each
      // differing row is still shown in full above.
      if (got[col - 1] != want[col - 1] && differences++ < 60) {
        diff << "      col " << col << ": '" << printable(got[col - 1]) << "' expected '"
             << printable(want[col - 1]) << "'\n";
      }
    }
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << " cells differ:\n" << diff.str();
}

::testing::AssertionResult foregroundsMatch(const Screen& screen, const std::vector<std::string>& map) {
  return mapMatches(screen, map, true);
}

::testing::AssertionResult backgroundsMatch(const Screen& screen, const std::vector<std::string>& map) {
  return mapMatches(screen, map, false);
}

std::string foregroundRun(const Screen& screen, int row, int firstCol, int length) {
  std::string run;
  for (int col = firstCol; col < firstCol + length; ++col) {
    const Cell cell = screen.cell(row, col);
    // A blank stays a blank, so the result keeps one character per column: 'A' in 14, a space, 'B'
    // in 7 give "e 7".
    run.push_back(cell.ch == ' ' ? ' ' : hexDigit(cell.fg));
  }
  return run;
}

}  // namespace nova::test
