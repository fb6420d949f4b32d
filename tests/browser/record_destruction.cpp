// What the page's screen-reader mirror is given through a mission that ends in the
// destruction, recorded on the headless console for its unit test (tests/web): from the
// distribution (shields of 1 unit, which the first asteroid storm breaks) to the end-of-mission
// prompt, each present that changed a row's text, the border or the cursor, at its time.
//
//   nova_record_destruction FILE            writes the recording
//   nova_record_destruction --check FILE    exits 1 when FILE is not what it would write
//
// {"presents": [{"ms": time since the mission began, "border": n, "cursor": [row, col, shape],
//   "rows": {"row, 0-based": its text as UTF-8, ...}}, ...]}
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "console/console.h"
#include "platform/cp437.h"
#include "platform/web/page_codes.h"
#include "support/mission_driver.h"

namespace {

using namespace nova;

constexpr int firstStart = 12 * 3600;  // the first time of day tried, in seconds
constexpr int starts = 600;            // times of day tried, a second apart
const std::string prompt = "Press any key for another game";

std::string rowText(const Screen& screen, int row) {
  std::string text;
  for (int col = 1; col <= Screen::cols; ++col) text += cp437::toUtf8(screen.cell(row, col).ch);
  return text;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The mission from `startSeconds` past midnight, as JSON, or "" when no storm destroyed it.
std::string record(int startSeconds) {
  test::MissionDriver driver(static_cast<std::int64_t>(startSeconds) * 1000000, {"1", "1", "1"});
  // The rows as the page's screen starts: blank.
  std::array<std::string, Screen::rows> rows;
  rows.fill(std::string(Screen::cols, ' '));
  int border = -1;
  std::string cursor;
  bool done = false;
  std::ostringstream out;
  const char* separator = "\n";
  out << "{\"presents\": [";
  driver.h.terminal.onPresent([&](const Screen& screen, CursorShape shape) {
    if (done) return;
    std::ostringstream changed;
    const char* rowSeparator = "";
    for (int row = 1; row <= Screen::rows; ++row) {
      std::string text = rowText(screen, row);
      if (text == rows[static_cast<std::size_t>(row - 1)]) continue;
      changed << rowSeparator << quoted(std::to_string(row - 1)) << ": " << quoted(text);
      rowSeparator = ", ";
      done = done || text.find(prompt) != std::string::npos;
      rows[static_cast<std::size_t>(row - 1)] = std::move(text);
    }
    const std::string place = std::to_string(screen.cursorRow()) + ", " + std::to_string(screen.cursorCol()) +
                              ", " + std::to_string(page_codes::cursorCode(shape));
    if (changed.str().empty() && screen.border() == border && place == cursor) return;
    border = screen.border();
    cursor = place;
    out << separator << "{\"ms\": " << driver.h.clock.now() / 1000 << ", \"border\": " << border
        << ", \"cursor\": [" << place << "], \"rows\": {" << changed.str() << "}}";
    separator = ",\n";
  });
  driver.play();
  out << "\n]}\n";
  for (const ScreenId id : driver.path)
    if (id == ScreenId::Destruction) return out.str();
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fputs("usage: nova_record_destruction [--check] FILE\n", stderr);
    return 2;
  }
  const std::string file = argv[argc - 1];
  std::string json;
  for (int k = 0; k < starts && json.empty(); ++k) json = record(firstStart + k);
  if (json.empty()) {
    std::fputs("nova_record_destruction: no storm destroyed the ship\n", stderr);
    return 1;
  }
  if (check) {
    std::ifstream in(file);
    std::stringstream kept;
    kept << in.rdbuf();
    if (kept.str() == json) return 0;
    std::fprintf(stderr, "nova_record_destruction: %s is not what the game shows now; write it anew with\n"
                 "  nova_record_destruction %s\n", file.c_str(), file.c_str());
    return 1;
  }
  std::ofstream out(file);
  out << json;
  if (!out.flush()) {
    std::fprintf(stderr, "nova_record_destruction: cannot write %s\n", file.c_str());
    return 1;
  }
  return 0;
}
