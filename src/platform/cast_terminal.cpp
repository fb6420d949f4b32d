/*
 * Writes a recording of the game's screens as lines of JSON: a header when constructed, then one
 * timed output event for each change. A screen is compared with the cells and cursor remembered in
 * Shown, the difference is turned into terminal escape sequences, and event() stamps and writes
 * them. Because each event builds on the ones before it, Shown has to match what has already been
 * sent. A failed write clears good_, and nothing sets it again.
 */
#include "platform/cast_terminal.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "platform/terminal_palette.h"

namespace nova {

namespace {

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
      out += escaped.data();
    } else {
      out += c;
    }
  }
  return out + '"';
}

// The leading 0 resets the attributes, so that blinking does not carry over from the cell drawn
// before.
std::string sgr(const Cell& cell) {
  std::string out = "\x1b[0;38;5;" + std::to_string(terminal_palette::xterm256[cell.fg & 15]) + ";48;5;" +
                    std::to_string(terminal_palette::xterm256[cell.bg & 15]);
  if (cell.blink) out += ";5";
  return out + 'm';
}

std::string moveTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(col) + 'H';
}

}  // namespace

namespace {
// How every cast's header begins, up to its timestamp, and what follows the timestamp up to
// the title, which names the game.
std::string headerStart() {
  return "{\"version\": 2, \"width\": " + std::to_string(Screen::cols) +
         ", \"height\": " + std::to_string(Screen::rows) + ", \"timestamp\": ";
}
// Must stay the same text as the constructor writes after the timestamp, and the title passed
// there must begin with this name, or isOwnCast will not know the file again.
constexpr std::string_view headerMiddle =
    ", \"env\": {\"TERM\": \"xterm-256color\"}, \"title\": \"novacaduceus";
}  // namespace

bool CastTerminal::isOwnCast(std::string_view firstBytes) {
  const std::string start = headerStart();
  if (!firstBytes.starts_with(start)) return false;
  firstBytes.remove_prefix(start.size());
  // When the bytes end within the digits the search gives npos, which min turns into the length;
  // the rest is then empty and the answer is false.
  const std::size_t digits = std::min(firstBytes.find_first_not_of("0123456789"), firstBytes.size());
  return digits > 0 && firstBytes.substr(digits).starts_with(headerMiddle);
}

CastTerminal::CastTerminal(std::FILE* out, std::function<std::int64_t()> now, long long startedAt,
                           const std::string& title, std::int64_t idleTimeLimitMicros)
    : out_(out), now_(std::move(now)) {
  std::string header = headerStart() + std::to_string(startedAt) +
                       ", \"env\": {\"TERM\": \"xterm-256color\"}, \"title\": " + jsonString(title);
  if (idleTimeLimitMicros > 0) {
    std::array<char, 32> limit{};
    std::snprintf(limit.data(), limit.size(), "%.6g", static_cast<double>(idleTimeLimitMicros) / 1e6);
    header += std::string(", \"idle_time_limit\": ") + limit.data();
  }
  header += "}\n";
  good_ = std::fputs(header.c_str(), out_) >= 0;
}

// Empty text writes no line, so a screen that changed nothing leaves no event. The time goes from
// microseconds to seconds: 1234567 is written as 1.234567.
void CastTerminal::event(const std::string& text) {
  if (text.empty()) return;
  std::array<char, 32> time{};
  std::snprintf(time.data(), time.size(), "%.6f", static_cast<double>(now_()) / 1e6);
  const std::string line = std::string("[") + time.data() + ", \"o\", " + jsonString(text) + "]\n";
  if (std::fputs(line.c_str(), out_) < 0) good_ = false;
}

std::string CastTerminal::update(Shown& shown, const Screen& screen, CursorShape cursor) {
  std::string out;
  if (!shown.any) out = "\x1b[?25l\x1b[0m\x1b[2J";
  int atRow = 0;  // where the terminal's cursor stands; 0: not known
  int atCol = 0;
  std::string look;
  for (int row = 1; row <= Screen::rows; ++row) {
    for (int col = 1; col <= Screen::cols; ++col) {
      const Cell cell = screen.cell(row, col);
      Cell& was = shown.cells[(row - 1) * Screen::cols + (col - 1)];
      // Before the first screen the remembered cells mean nothing, so every cell is drawn whatever
      // they hold.
      if (shown.any && cell == was) continue;
      was = cell;
      // Writing a character moves the terminal's cursor one column on, so neighbouring changed
      // cells need only one move: columns 5, 6 and 7 of a row are placed once, at 5.
      if (row != atRow || col != atCol) out += moveTo(row, col);
      const std::string wanted = sgr(cell);
      if (wanted != look) {
        out += wanted;
        look = wanted;
      }
      out += cp437::toUtf8(cell.ch);
      atRow = row;
      atCol = col + 1;
      if (atCol > Screen::cols) atRow = 0;  // the cursor waits at the margin: place it anew
    }
  }
  // Has to run before shown.any is set, since updateCursor reads it to tell the first screen.
  out += updateCursor(shown, screen, cursor, !out.empty());
  shown.any = true;
  return out;
}

// A hidden cursor is not moved, though its new place is remembered. When it shows again the shape
// differs from the remembered one, and that alone brings the move.
std::string CastTerminal::updateCursor(Shown& shown, const Screen& screen, CursorShape cursor, bool drew) {
  std::string out;
  // Keeps the column on the screen when the model's cursor stands past the last one.
  const int cursorCol = std::min(screen.cursorCol(), Screen::cols);
  if (cursor == CursorShape::Hidden) {
    if (shown.cursor != CursorShape::Hidden || !shown.any) out += "\x1b[?25l";
  } else {
    if (drew || shown.cursorRow != screen.cursorRow() || shown.cursorCol != cursorCol ||
        shown.cursor != cursor)
      out += moveTo(screen.cursorRow(), cursorCol);
    // Blinking underline for overwrite, blinking block for insert, as on the PC.
    if (shown.cursor != cursor)
      out += cursor == CursorShape::Overwrite ? "\x1b[3 q\x1b[?25h" : "\x1b[1 q\x1b[?25h";
  }
  shown.cursor = cursor;
  shown.cursorRow = screen.cursorRow();
  shown.cursorCol = cursorCol;
  return out;
}

void CastTerminal::present(const Screen& screen, CursorShape cursor) {
  event(update(shown_, screen, cursor));
}

}  // namespace nova
