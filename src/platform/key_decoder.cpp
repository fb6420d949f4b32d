#include "platform/key_decoder.h"

#include <array>
#include <cerrno>
#include <cstdlib>

#include "console/keys.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace nova {

namespace {

constexpr unsigned char esc = 0x1b;
// Longer than any key sequence; a run of parameters beyond it is noise and dropped.
constexpr std::size_t maxSequence = 32;

using Named = keys::NamedKey;

// Modifier bits as xterm numbers them in its parameter (value − 1).
constexpr int shiftBit = 1, altBit = 2, ctrlBit = 4;

// Bits other than these three are ignored: a parameter of 9 leaves 8, which gives the plain key.
std::string namedKey(Named key, int modifiers) {
  return keys::namedKeyText(key, (modifiers & shiftBit) != 0, (modifiers & ctrlBit) != 0,
                            (modifiers & altBit) != 0);
}

// The scan codes of the letter keys, row by row of the keyboard.
std::optional<unsigned char> letterScanCode(unsigned char ch) {
  // Letters of a row have consecutive scan codes, so the position in the string is the offset: 'e'
  // becomes 'E', index 2, giving firstLetterRow + 2.
  static constexpr std::array<std::pair<std::string_view, unsigned char>, 3> rows = {{
      {"QWERTYUIOP", keys::scan::firstLetterRow},
      {"ASDFGHJKL", keys::scan::secondLetterRow},
      {"ZXCVBNM", keys::scan::thirdLetterRow},
  }};
  if (ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
  for (const auto& [letters, first] : rows) {
    const auto at = letters.find(static_cast<char>(ch));
    if (at != std::string_view::npos) return static_cast<unsigned char>(first + at);
  }
  return std::nullopt;
}

// What Alt with a character key gives: letters, digits, '-' and '='; nothing for the rest.
std::optional<unsigned char> altScanCode(unsigned char ch) {
  if (auto letter = letterScanCode(ch)) return letter;
  // '1' to '9' run consecutively from alt1, so '3' gives alt1 + 2; '0' has a constant of its own.
  if (ch >= '1' && ch <= '9') return static_cast<unsigned char>(keys::scan::alt1 + (ch - '1'));
  if (ch == '0') return keys::scan::alt0;
  if (ch == '-') return keys::scan::altMinus;
  if (ch == '=') return keys::scan::altEquals;
  return std::nullopt;
}

std::string plainKey(unsigned char byte) {
  // Terminals differ in which of the two bytes the Backspace key sends, so both give the same key.
  if (byte == 127 || byte == 8) return keys::character(keys::backspace);
  if (byte == 0) return keys::extended(keys::scan::ctrlAt);  // Ctrl+@ (Ctrl+Space) as the PC reports it
  return keys::character(byte);
}

// Numeric parameters "1;5" of a sequence; nothing when they hold anything but digits and ';'.
std::optional<std::vector<int>> numbersOf(std::string_view params) {
  std::vector<int> numbers;
  // No parameters is a valid result, an empty list, and differs from nothing, which makes the
  // caller discard the sequence.
  if (params.empty()) return numbers;
  int value = 0;
  for (char ch : params) {
    if (ch == ';') {
      // An omitted number counts as 0: ";5" gives 0 and 5, and "5;" gives 5 and 0.
      numbers.push_back(value);
      value = 0;
    } else if (ch >= '0' && ch <= '9') {
      value = value * 10 + (ch - '0');
      // Checked after every digit, so value is at most 9999 before the next multiplication and
      // cannot overflow an int however long the run of digits is.
      if (value > 9999) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  numbers.push_back(value);
  return numbers;
}

// The modifier bits of a cursor-style key: "1;5" (xterm) or a lone "5" (older terminals).
int modifiersOf(const std::vector<int>& numbers) {
  // "1;5" gives 5 - 1 = 4, Ctrl; "6" gives 5, Shift with Ctrl. A missing parameter, 0 or 1 means
  // no modifiers.
  int code = 1;
  if (numbers.size() >= 2)
    code = numbers[1];
  else if (numbers.size() == 1)
    code = numbers[0];
  return code > 1 ? code - 1 : 0;
}

// Cursor-style finals shared by CSI and SS3: arrows, Home, End, F1-F4.
constexpr std::array<std::pair<unsigned char, Named>, 10> letterKeys = {{
    {'A', Named::Up},
    {'B', Named::Down},
    {'C', Named::Right},
    {'D', Named::Left},
    {'H', Named::Home},
    {'F', Named::End},
    {'P', Named::F1},
    {'Q', Named::F2},
    {'R', Named::F3},
    {'S', Named::F4},
}};

// The numbers of ESC [ n ~ (and of rxvt's ^ $ @ forms).
constexpr std::array<std::pair<int, Named>, 20> tildeKeys = {{
    {1, Named::Home}, {7, Named::Home},   {2, Named::Insert},   {3, Named::Delete}, {4, Named::End},
    {8, Named::End},  {5, Named::PageUp}, {6, Named::PageDown}, {11, Named::F1},    {12, Named::F2},
    {13, Named::F3},  {14, Named::F4},    {15, Named::F5},      {17, Named::F6},    {18, Named::F7},
    {19, Named::F8},  {20, Named::F9},    {21, Named::F10},     {23, Named::F11},   {24, Named::F12},
}};

// A linear search where the first match wins; nothing is returned for a key the table lacks.
template <typename Key, std::size_t N>
std::optional<Named> lookUp(const std::array<std::pair<Key, Named>, N>& table, Key key) {
  for (const auto& [k, named] : table) {
    if (k == key) return named;
  }
  return std::nullopt;
}

std::optional<Named> letterKey(unsigned char final) { return lookUp(letterKeys, final); }

std::optional<Named> tildeKey(int number) { return lookUp(tildeKeys, number); }

// Adds at most one key for a complete CSI sequence. An unknown one adds none, yet parseCsi still
// consumes it, so its bytes do not show up as typed characters.
void csiKey(std::string_view params, unsigned char final, bool alt, std::vector<std::string>& keys) {
  const auto numbers = numbersOf(params);
  if (!numbers) return;  // private or unknown parameters: not a key
  const int altMod = alt ? altBit : 0;
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@': {
      // In these forms the first number names the key and cannot be a modifier, so modifiersOf,
      // which accepts a lone number, is not used: "3;5~" is Delete with 5 - 1 = 4, Ctrl.
      if (numbers->empty()) return;
      const auto key = tildeKey((*numbers)[0]);
      if (!key) return;
      int modifiers = numbers->size() >= 2 && (*numbers)[1] > 1 ? (*numbers)[1] - 1 : 0;
      if (final == '^') modifiers |= ctrlBit;
      if (final == '$') modifiers |= shiftBit;
      if (final == '@') modifiers |= ctrlBit | shiftBit;
      keys.push_back(namedKey(*key, modifiers | altMod));
      return;
    }
    case 'Z':  // Shift+Tab
      keys.push_back(keys::extended(keys::scan::shiftTab));
      return;
    case 'a':
    case 'b':
    case 'c':
    case 'd': {  // rxvt: Shift with an arrow
      // Dereferenced below without a check because 'A' to 'D' are all in letterKeys; a further
      // case label here would need an entry there too.
      const auto key = letterKey(static_cast<unsigned char>(final - 'a' + 'A'));
      keys.push_back(namedKey(*key, shiftBit | altMod));
      return;
    }
    default:
      if (const auto key = letterKey(final)) keys.push_back(namedKey(*key, modifiersOf(*numbers) | altMod));
  }
}

// The SS3 counterpart of csiKey, called by parseSs3 with the digits and semicolons before the
// final byte. Finals are tried as rxvt arrows, then as letterKeys, then as keypad characters;
// others give no key.
void ss3Key(std::string_view params, unsigned char final, bool alt, std::vector<std::string>& keys) {
  const auto numbers = numbersOf(params);
  if (!numbers) return;
  const int altMod = alt ? altBit : 0;
  if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl with an arrow
    const auto key = letterKey(static_cast<unsigned char>(final - 'a' + 'A'));
    keys.push_back(namedKey(*key, ctrlBit | altMod));
    return;
  }
  if (const auto key = letterKey(final)) {
    keys.push_back(namedKey(*key, modifiersOf(*numbers) | altMod));
    return;
  }
  // The numeric keypad in application mode sends its characters this way.
  static constexpr std::string_view keypadFinals = "pqrstuvwxyjklmnoXM";
  // Paired with keypadFinals by position, so both strings must keep the same length and order: 'm'
  // is at index 13 and gives '-', 'M' is last and gives Enter.
  static constexpr std::string_view keypadChars = "0123456789*+,-./=\r";
  const auto at = keypadFinals.find(static_cast<char>(final));
  if (at != std::string_view::npos)
    keys.push_back(keys::character(static_cast<unsigned char>(keypadChars[at])));
}

// The Linux console's F1-F5: ESC [ [ A to E. Returns the bytes used, as the parsers do.
std::size_t linuxFunctionKey(std::string_view bytes, bool expired, bool alt, std::vector<std::string>& keys) {
  if (bytes.size() == 3) return expired ? 3 : 0;
  const auto final = static_cast<unsigned char>(bytes[3]);
  if (final >= 'A' && final <= 'E')
    keys.push_back(
        namedKey(static_cast<Named>(static_cast<int>(Named::F1) + (final - 'A')), alt ? altBit : 0));
  return 4;
}

// A mouse report of the oldest form: ESC [ M and three bytes of any value (the button, the
// column and the row), which must not be taken for typing. The game asks for no reports, but a
// program before it may have left the terminal sending them. Returns the bytes it drops.
std::size_t oldMouseReport(std::string_view bytes, bool expired) {
  constexpr std::size_t length = 6;
  if (bytes.size() < length) return expired ? bytes.size() : 0;
  return length;
}

}  // namespace

// Converts a delay in milliseconds to microseconds: "25" gives 25000. Null, empty, negative,
// trailing text such as "25ms", or more than 60000 gives the default.
std::int64_t KeyDecoder::escTimeoutFrom(const char* escDelay) {
  if (escDelay == nullptr || *escDelay == '\0') return defaultEscTimeoutMicros;
  char* end = nullptr;
  // strtol sets errno only on failure, so an old value has to be cleared for the check below to
  // mean anything.
  errno = 0;
  const long millis = std::strtol(escDelay, &end, 10);
  if (errno != 0 || *end != '\0' || millis < 0 || millis > 60'000) return defaultEscTimeoutMicros;
  return static_cast<std::int64_t>(millis) * 1000;
}

KeyDecoder::KeyDecoder(std::int64_t escTimeoutMicros, bool utf8)
    : escTimeout_(escTimeoutMicros), utf8_(utf8) {}

std::vector<std::string> KeyDecoder::feed(std::string_view bytes, std::int64_t nowMicros) {
  std::vector<std::string> keys;
  // Old bytes are settled before new ones are appended; otherwise an Esc pressed long ago would
  // join a '[' typed now and be read as the start of a sequence.
  if (!pending_.empty() && nowMicros - lastByteAt_ >= escTimeout_) settle(true, keys);
  if (bytes.empty()) return keys;
  pending_.append(bytes);
  // The timeout runs from the latest byte, not the first, so a sequence arriving slowly in pieces
  // gets the full wait after each piece.
  lastByteAt_ = nowMicros;
  settle(false, keys);
  return keys;
}

std::vector<std::string> KeyDecoder::flush(std::int64_t nowMicros) {
  std::vector<std::string> keys;
  if (!pending_.empty() && nowMicros - lastByteAt_ >= escTimeout_) settle(true, keys);
  return keys;
}

// Nothing pending means there is no time limit to wait for.
std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastByteAt_ + escTimeout_;
}

// Reading the count resets it, so each dropped character is reported once. parseUtf8 is what
// raises it.
int KeyDecoder::takeDropped() {
  const int dropped = dropped_;
  dropped_ = 0;
  return dropped;
}

// Decodes as many keys as the buffer allows. With expired set every parser uses at least one byte,
// so the buffer ends up empty; without it, an unfinished tail remains.
void KeyDecoder::settle(bool expired, std::vector<std::string>& keys) {
  // A view into pending_, so pending_ must not change until the loop is done; the used bytes are
  // erased in one go afterwards.
  const std::string_view bytes = pending_;
  std::size_t used = 0;
  while (used < bytes.size()) {
    const std::size_t n = parseOne(bytes.substr(used), expired, keys);
    if (n == 0) break;
    used += n;
  }
  pending_.erase(0, used);
}

std::size_t KeyDecoder::parseOne(std::string_view bytes, bool expired, std::vector<std::string>& keys) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == esc) return parseEscape(bytes, expired, keys);
  // Without UTF-8 a byte from 0x80 up is passed on unchanged as a character.
  if (first >= 0x80 && utf8_) return parseUtf8(bytes, expired, keys);
  keys.push_back(plainKey(first));
  return 1;
}

std::size_t KeyDecoder::parseEscape(std::string_view bytes, bool expired, std::vector<std::string>& keys) {
  const std::string escKey = keys::character(keys::escape);
  if (bytes.size() == 1) {
    // A lone Esc may be the key or the start of a sequence, and only the passing of time tells
    // them apart.
    if (!expired) return 0;
    keys.push_back(escKey);
    return 1;
  }
  const auto second = static_cast<unsigned char>(bytes[1]);
  if (second == '[') return parseCsi(bytes, expired, false, keys);
  if (second == 'O') return parseSs3(bytes, expired, false, keys);
  if (second == esc) {
    // ESC ESC [ ... is how some terminals send Alt with a cursor or function key.
    if (bytes.size() == 2 && !expired) return 0;
    // The inner parser is told that time has not expired, so an unfinished sequence returns 0
    // instead of being broken up there. On expiry, ESC ESC [ then gives Esc here, and the rest is
    // parsed afresh as Esc and '['.
    if (bytes.size() > 2 && (bytes[2] == '[' || bytes[2] == 'O')) {
      std::vector<std::string> sequence;
      const auto rest = bytes.substr(1);
      const std::size_t n =
          bytes[2] == '[' ? parseCsi(rest, false, true, sequence) : parseSs3(rest, false, true, sequence);
      if (n > 0) {
        keys.insert(keys.end(), sequence.begin(), sequence.end());
        // One more than the inner length, for the leading Esc: ESC ESC [ A uses 3 + 1 = 4 bytes
        // and gives Alt+Up.
        return n + 1;
      }
      if (!expired) return 0;
    }
    keys.push_back(escKey);  // the first of two Escs; the second starts afresh
    return 1;
  }
  if (const auto scan = altScanCode(second)) {
    keys.push_back(keys::extended(*scan));
    return 2;
  }
  if (second == 127 || second == 8) {  // Alt+Backspace
    keys.push_back(keys::extended(keys::scan::altBackspace));
    return 2;
  }
  if (second == '\r') {  // Alt+Enter
    keys.push_back(keys::extended(keys::scan::altEnter));
    return 2;
  }
  // Esc and another key typed together: both, in order.
  keys.push_back(escKey);
  // Only the Esc is used, so the next byte goes through parseOne again and may itself begin a
  // UTF-8 character.
  return 1;
}

std::size_t KeyDecoder::parseCsi(std::string_view bytes, bool expired, bool alt,
                                 std::vector<std::string>& keys) {
  if (bytes.size() == 2) {
    if (!expired) return 0;
    keys.push_back(keys::character(keys::escape));  // Esc, then '[' as typed
    return 1;
  }
  if (bytes[2] == '[') return linuxFunctionKey(bytes, expired, alt, keys);
  if (bytes[2] == 'M') return oldMouseReport(bytes, expired);
  std::size_t i = 2;
  for (; i < bytes.size() && i < maxSequence; ++i) {
    const auto ch = static_cast<unsigned char>(bytes[i]);
    // rxvt ends modified keys with '$'; no key sequence uses it as an intermediate.
    if (ch == '$' || (ch >= 0x40 && ch <= 0x7E)) {
      csiKey(bytes.substr(2, i - 2), ch, alt, keys);
      return i + 1;
    }
    if (ch >= 0x20 && ch <= 0x3F) continue;
    return i;  // a byte that belongs to no sequence ends it; the byte itself is kept
  }
  if (i < maxSequence && !expired) return 0;
  return i;  // never finished: dropped whole
}

std::size_t KeyDecoder::parseSs3(std::string_view bytes, bool expired, bool alt,
                                 std::vector<std::string>& keys) {
  // Kept ready because ESC O is also what Alt with a capital O sends; it is used when no sequence
  // follows.
  const std::string altO = keys::extended(*letterScanCode('O'));
  if (bytes.size() == 2) {
    if (!expired) return 0;
    keys.push_back(altO);
    return 2;
  }
  std::size_t i = 2;
  while (i < bytes.size() && i < maxSequence && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'))
    ++i;
  // All bytes so far are parameters: wait for the final, or drop them once the time is up.
  if (i == bytes.size()) return expired ? i : 0;
  if (i == maxSequence) return i;
  const auto final = static_cast<unsigned char>(bytes[i]);
  if (final >= 0x40 && final <= 0x7E) {
    ss3Key(bytes.substr(2, i - 2), final, alt, keys);
    return i + 1;
  }
  if (i == 2) {  // ESC O and then a control key: Alt+O, typed quickly
    keys.push_back(altO);
    return 2;
  }
  // Parameters followed by a byte that cannot end them are dropped, and that byte is parsed next.
  return i;
}

// Decodes one character and maps it to its code page 437 byte: C3 A9 is U+00E9, which gives 0x82.
// A malformed, overlong or unmappable character gives no key and adds one to dropped_.
std::size_t KeyDecoder::parseUtf8(std::string_view bytes, bool expired, std::vector<std::string>& keys) {
  const auto start = utf8::start(static_cast<unsigned char>(bytes[0]));
  if (!start || start->length == 1) {
    ++dropped_;
    return 1;
  }
  char32_t code = start->bits;
  for (std::size_t k = 1; k < start->length; ++k) {
    if (k >= bytes.size()) {
      if (!expired) return 0;
      ++dropped_;
      return k;
    }
    const auto next = static_cast<unsigned char>(bytes[k]);
    if (!utf8::isContinuation(next)) {
      ++dropped_;
      // The byte that broke the character is left for the next parse: E2 followed by 'A' drops E2
      // and still gives 'A'.
      return k;
    }
    code = utf8::continued(code, next);
  }
  const auto byte = utf8::isOverlong(start->length, code) ? std::nullopt : cp437::upperHalfByte(code);
  if (byte)
    keys.push_back(keys::character(*byte));
  else
    ++dropped_;
  return start->length;
}

}  // namespace nova
