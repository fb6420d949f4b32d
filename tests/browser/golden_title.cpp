// The title screen as the game itself first presents it, on the headless console, written as
// JSON for the browser test to compare the page's first frame with, cell by cell:
//
//   nova_golden_title [FILE]   writes to FILE, or to standard output without one
//
// {"chars": [25][80] byte codes, "text": [25] rows as UTF-8, "fg": [25][80], "bg": [25][80],
//  "blink": [25][80], "border": n, "cursor": {"row", "col", "shape"}}
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "flow/screen_flow.h"
#include "platform/cp437.h"
#include "support/headless.h"

namespace {

using namespace nova;

struct Shown {
  Screen screen;
  CursorShape cursor;
};

const char* shapeName(CursorShape shape) {
  switch (shape) {
    case CursorShape::Hidden: return "hidden";
    case CursorShape::Overwrite: return "overwrite";
    case CursorShape::Insert: return "insert";
  }
  return "hidden";
}

// One [25][80] array of a cell's field, one row to a line.
template <typename Field>
void writeGrid(std::ostream& out, const Screen& screen, Field field) {
  out << "[\n";
  for (int row = 1; row <= Screen::rows; ++row) {
    out << "  [";
    for (int col = 1; col <= Screen::cols; ++col) out << (col > 1 ? "," : "") << field(screen.cell(row, col));
    out << (row < Screen::rows ? "],\n" : "]\n");
  }
  out << "]";
}

// A row's glyphs as a JSON string: only the quote and the backslash need escaping, since
// every glyph is printable.
std::string rowJson(const Screen& screen, int row) {
  std::string text = "\"";
  for (int col = 1; col <= Screen::cols; ++col) {
    const unsigned char ch = screen.cell(row, col).ch;
    if (ch == '"' || ch == '\\') text += '\\';
    text += cp437::toUtf8(ch);
  }
  return text + "\"";
}

std::string toJson(const Shown& shown) {
  const Screen& s = shown.screen;
  std::ostringstream out;
  out << "{\n\"chars\": ";
  writeGrid(out, s, [](const Cell& c) { return static_cast<int>(c.ch); });
  out << ",\n\"text\": [\n";
  for (int row = 1; row <= Screen::rows; ++row)
    out << "  " << rowJson(s, row) << (row < Screen::rows ? ",\n" : "\n");
  out << "],\n\"fg\": ";
  writeGrid(out, s, [](const Cell& c) { return static_cast<int>(c.fg); });
  out << ",\n\"bg\": ";
  writeGrid(out, s, [](const Cell& c) { return static_cast<int>(c.bg); });
  out << ",\n\"blink\": ";
  writeGrid(out, s, [](const Cell& c) { return c.blink ? "true" : "false"; });
  out << ",\n\"border\": " << s.border() << ",\n\"cursor\": {\"row\": " << s.cursorRow()
      << ", \"col\": " << s.cursorCol() << ", \"shape\": \"" << shapeName(shown.cursor) << "\"}\n}\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fputs("usage: nova_golden_title [FILE]\n", stderr);
    return 2;
  }
  test::Headless h;
  std::optional<Shown> first;
  h.terminal.onPresent([&first](const Screen& screen, CursorShape cursor) {
    if (!first) first = Shown{screen, cursor};
  });
  // Long after the first frame, the title's quit question ends the run.
  h.terminal.typeAt(2.0, {keys::character(keys::escape), "y"});
  ScreenFlow flow(h.console);
  const int status = h.runToExit([&flow] { flow.run(); });
  if (status != 0 || !first) {
    std::fprintf(stderr, "nova_golden_title: the game ended with status %d before a title frame\n", status);
    return 1;
  }
  const std::string json = toJson(*first);
  if (argc == 1) {
    std::cout << json;
    return 0;
  }
  std::ofstream file(argv[1]);
  file << json;
  if (!file.flush()) {
    std::fprintf(stderr, "nova_golden_title: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
