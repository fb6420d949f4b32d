// Golden screens: a screen written as its 25 rows of text, with a colour map beside it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"

namespace nova::test {

// The 25 rows, each with its trailing blanks removed.
std::vector<std::string> screenRows(const Screen& screen);
// One row without trailing blanks.
std::string rowOf(const Screen& screen, int row);

// Rows 1 to rows.size() must read as given (each padded with blanks to 80 columns);
// the rows below must be blank. On failure, lists every differing cell.
::testing::AssertionResult screenMatches(const Screen& screen, const std::vector<std::string>& rows);

// A colour map: for each row, one character per column giving the foreground colour of
// that cell as a hex digit 0-f; a blank means "any". Rows past the map are not checked.
::testing::AssertionResult foregroundsMatch(const Screen& screen, const std::vector<std::string>& map);
// The same for background colours 0-7.
::testing::AssertionResult backgroundsMatch(const Screen& screen, const std::vector<std::string>& map);

// The foreground colour of every non-blank cell of `row` from `firstCol` for `length` columns.
std::string foregroundRun(const Screen& screen, int row, int firstCol, int length);

}  // namespace nova::test
