/*
 * Writes the text header that opens a recording and reads it back, turning whatever is wrong with
 * it into a one-line problem. Reading goes from the outside in: the format name, then the version,
 * then the empty line that closes the header, and only then the lines between, one at a time. Each
 * parser takes its whole text or nothing, and numbers are range-checked before they reach the
 * Header. A failed read can leave the Header partly filled, so its fields count only when an
 * offset comes back.
 */
#include "replay/recording_header.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace nova::replay {

namespace {

// Bounds the search for the empty line, so a large file without one is not scanned whole. Both
// newlines must lie within these bytes.
constexpr std::size_t maxHeaderBytes = 4096;

// Makes bytes from a file fit for a one-line message: at most 40 are shown, and those outside
// printable ASCII become escapes, so a newline reads \x0a.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text.substr(0, 40)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      out += c;
    } else {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\x%02x", byte);
      out += escaped.data();
    }
  }
  return out + (text.size() > 40 ? "...\"" : "\"");
}

// from_chars stops quietly at the first character it cannot use, so the end is compared too: "80"
// gives 80, while "80 " and "80x" give nothing.
std::optional<std::int64_t> number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A format version, written as a whole number of any length: the version when this game reads
// it, -1 when it lies below the versions it reads and 0 above them; nothing when it is not a
// whole number.
std::optional<int> formatVersionOf(std::string_view text) {
  const bool negative = text.starts_with('-');
  std::string_view digits = text.substr(negative ? 1 : 0);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  // Leading zeros go first, so "002" counts as 2. For "000" the search finds nothing and min()
  // removes all the digits, leaving the empty text tested next.
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty() || negative) return -1;  // zero or below
  // Three digits or more mean at least 100, above formatVersion, so text of any length is settled
  // here without overflowing an int.
  if (digits.size() > 2) return 0;
  int version = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), version);
  return version < oldestFormatVersion ? -1 : version > formatVersion ? 0 : version;
}

// The versions this game reads, in words.
std::string versionsRead() {
  std::string words = "version" + std::string(oldestFormatVersion < formatVersion ? "s " : " ");
  for (int v = oldestFormatVersion; v <= formatVersion; ++v) {
    if (v > oldestFormatVersion) words += v == formatVersion ? " and " : ", ";
    words += std::to_string(v);
  }
  return words;
}

// Which of the required lines were met. The Header's own values cannot tell, since a window of 0x0
// and a clock of 0 are valid.
struct HeaderLines {
  bool game = false;
  bool window = false;
  bool clock = false;
};

// One "name value" line of the header into `header`; false, with `problem`, when it is corrupt.
bool readHeaderLine(std::string_view line, Header& header, HeaderLines& seen, std::string& problem) {
  const std::size_t space = line.find(' ');
  const std::string_view name = line.substr(0, space);
  const std::string_view value =
      space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
  if (name == "game") {
    header.game = std::string(value);
    seen.game = true;
  } else if (name == "window") {
    const std::size_t x = value.find('x');
    const auto cols = number(value.substr(0, x));
    // Without an 'x', x + 1 would wrap to 0 and "80" would be read as 80 columns and 80 rows,
    // hence the test for npos.
    const auto rows = x == std::string_view::npos ? std::nullopt : number(value.substr(x + 1));
    if (!cols || !rows || *cols < 0 || *rows < 0 || *cols > maxWindowSide || *rows > maxWindowSide) {
      problem = "corrupt header: the window " + quoted(value) + " is not COLUMNSxROWS";
      return false;
    }
    header.cols = static_cast<int>(*cols);
    header.rows = static_cast<int>(*rows);
    seen.window = true;
  } else if (name == "clock") {
    const auto clock = number(value);
    if (!clock || *clock < 0 || *clock > maxMonotonic) {
      problem = "corrupt header: the clock " + quoted(value) + " is not a time in microseconds";
      return false;
    }
    header.clockStart = *clock;
    seen.clock = true;
  } else if (name == "started") {
    const auto started = number(value);
    // This line is optional: a value that is malformed or not positive leaves `started` as it was
    // instead of failing the header.
    if (started && *started > 0) header.started = *started;
  }
  // Other lines are notes a later version of this format may add; they change nothing here.
  return true;
}

}  // namespace

std::string headerText(const Header& header) {
  std::string text(formatName);
  text += ' ' + std::to_string(formatVersion) + '\n';
  text += "game " + header.game + '\n';
  text += "window " + std::to_string(header.cols) + 'x' + std::to_string(header.rows) + '\n';
  text += "clock " + std::to_string(header.clockStart) + '\n';
  if (header.started > 0) text += "started " + std::to_string(header.started) + '\n';
  text += '\n';
  return text;
}

std::optional<std::size_t> readHeader(std::string_view bytes, Header& header, std::string& problem) {
  if (bytes.empty()) {
    problem = "empty: not a recording";
    return std::nullopt;
  }
  // Not tested until the name and version have passed, so a foreign file or another version gets
  // its own message instead of one about truncation.
  const std::size_t headerEnd = bytes.substr(0, maxHeaderBytes).find("\n\n");
  const std::size_t firstLineEnd = bytes.find('\n');
  const std::string_view first = bytes.substr(0, firstLineEnd == std::string_view::npos ? 40 : firstLineEnd);
  if (first.substr(0, formatName.size() + 1) != std::string(formatName) + ' ') {
    problem = "not a recording: it begins " + quoted(first) + ", not \"" + std::string(formatName) + "\"";
    return std::nullopt;
  }
  const std::string_view versionText = first.substr(formatName.size() + 1);
  const auto version = formatVersionOf(versionText);
  if (!version) {
    problem = "not a recording: the format version " + quoted(versionText) + " is not a number";
    return std::nullopt;
  }
  if (*version <= 0) {
    const std::string shown = quoted(versionText);
    problem = "recorded in format version " + shown.substr(1, shown.size() - 2) +
              (*version == 0 ? ", newer than the " + versionsRead() + " this game reads"
                             : ", which this game does not read: it reads " + versionsRead());
    return std::nullopt;
  }
  if (headerEnd == std::string_view::npos) {
    problem = "truncated or corrupt header: no empty line ends it within its first " +
              std::to_string(maxHeaderBytes) + " bytes";
    return std::nullopt;
  }
  header.version = *version;
  HeaderLines seen;
  // Runs through the newline at headerEnd, so every line here has its '\n' and lineEnd + 1 never
  // passes the end. When the empty line directly follows the first, this is empty and "game" is
  // reported missing.
  std::string_view rest = bytes.substr(firstLineEnd + 1, headerEnd - firstLineEnd);
  while (!rest.empty()) {
    const std::size_t lineEnd = rest.find('\n');
    const std::string_view line = rest.substr(0, lineEnd);
    rest.remove_prefix(lineEnd + 1);
    if (!readHeaderLine(line, header, seen, problem)) return std::nullopt;
  }
  const char* missing = !seen.game ? "game" : !seen.window ? "window" : !seen.clock ? "clock" : nullptr;
  if (missing != nullptr) {
    problem = std::string("corrupt header: it has no \"") + missing + "\" line";
    return std::nullopt;
  }
  // Steps over both newlines, to the first byte of the steps.
  return headerEnd + 2;
}

bool looksLikeRecording(std::string_view firstBytes) {
  return firstBytes.starts_with(formatName) && firstBytes.substr(formatName.size()).starts_with(' ');
}

}  // namespace nova::replay
