// Reads terminal output as far as colours go: the characters printed, in order, each with
// the colours and attributes its SGR sequences left in force. Cursor movements and other
// controls are passed over, so where a character stands is the caller's business (one line
// of a tmux pane capture, or a marker character in the game's output).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nova::e2e {

struct SgrCell {
  std::string ch;        // UTF-8
  int fg = -1, bg = -1;  // terminal colour indices (0-255); -1: the terminal's default
  bool bold = false, blink = false;
};

class SgrReader {
 public:
  // The characters of `bytes`; the attributes carry over from the previous call.
  std::vector<SgrCell> read(std::string_view bytes) {
    std::vector<SgrCell> cells;
    for (std::size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1b) {
        i = skipEscape(bytes, i);
      } else if (byte < 0x20 || byte == 0x7f) {
        ++i;
      } else {
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        SgrCell cell = state_;
        cell.ch = std::string(bytes.substr(i, length));
        cells.push_back(std::move(cell));
        i += length;
      }
    }
    return cells;
  }

 private:
  // Past the escape sequence at `at`, applying it when it is an SGR.
  std::size_t skipEscape(std::string_view bytes, std::size_t at) {
    if (at + 1 >= bytes.size()) return bytes.size();
    const char kind = bytes[at + 1];
    if (kind == '(' || kind == ')') return std::min(at + 3, bytes.size());  // character set
    if (kind != '[') return at + 2;
    std::size_t end = at + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
    if (end < bytes.size() && bytes[end] == 'm') apply(bytes.substr(at + 2, end - at - 2));
    return end + 1;
  }

  void apply(std::string_view list) {
    std::vector<int> params;
    for (std::size_t at = 0; at <= list.size();) {
      const std::size_t stop = std::min(list.find_first_of(";:", at), list.size());
      int value = 0;
      for (std::size_t k = at; k < stop; ++k) value = value * 10 + (list[k] - '0');
      params.push_back(value);
      at = stop + 1;
    }
    for (std::size_t k = 0; k < params.size(); ++k) {
      const int p = params[k];
      if (p == 0) {
        state_ = {};
      } else if (p == 1) {
        state_.bold = true;
      } else if (p == 5) {
        state_.blink = true;
      } else if (p == 22) {
        state_.bold = false;
      } else if (p == 25) {
        state_.blink = false;
      } else if (p >= 30 && p <= 37) {
        state_.fg = p - 30;
      } else if (p == 39) {
        state_.fg = -1;
      } else if (p >= 40 && p <= 47) {
        state_.bg = p - 40;
      } else if (p == 49) {
        state_.bg = -1;
      } else if (p >= 90 && p <= 97) {
        state_.fg = p - 90 + 8;
      } else if (p >= 100 && p <= 107) {
        state_.bg = p - 100 + 8;
      } else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
        (p == 38 ? state_.fg : state_.bg) = params[k + 2];
        k += 2;
      }
    }
  }

  SgrCell state_;
};

}  // namespace nova::e2e
