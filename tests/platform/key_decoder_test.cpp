/*
 * Feeds raw terminal bytes to KeyDecoder at made-up times in microseconds and compares the keys
 * that come out, so no test waits in real time. Bytes go in through feed, which returns the keys
 * already certain; what could still grow into a longer sequence is held until more bytes come or
 * flush is called at or after the deadline. A key is a string: one code page 437 byte, or a zero
 * byte and a scan code for the extended keys. Characters without such a byte are counted apart,
 * and takeDropped reports them. The last test checks the code page tables themselves in both
 * directions.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace nova {
namespace {

using Keys = std::vector<std::string>;

// Built from a character list because a literal beginning with a zero byte would end there when
// turned into a string. ext(72), the up arrow, is the two bytes 0 and 72.
std::string ext(unsigned char scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
std::string ch(unsigned char code) { return std::string(1, static_cast<char>(code)); }

// Everything fed at once and then left alone past the timeout.
Keys decodeAll(const std::string& bytes) {
  // The flush comes at one second, far beyond the default timeout of 25,000, so an Esc still held
  // at the end of the bytes is settled too. Its keys go after those of the feed, which keeps the
  // order of typing.
  KeyDecoder decoder;
  Keys keys = decoder.feed(bytes, 0);
  for (auto& key : decoder.flush(1'000'000)) keys.push_back(key);
  return keys;
}

// The bytes are a std::string so that a row can hold a zero byte, as the one for ctrl space does;
// a plain literal would stop short of it.
struct Case {
  const char* what;
  std::string bytes;
  Keys keys;
};

TEST(KeyDecoder, TranslatesWhatEachTerminalFamilySends) {
  // Rows with several sequences also check that each one ends at its own last byte, with no pause
  // between them. In xterm's form the number after the semicolon is the modifier: 2 for Shift, 3
  // for Alt, 5 for Ctrl, so 1;5D is Ctrl with left, 115, while 1;2D stays the plain 75. The noise
  // rows put a key behind an unknown sequence, to show that swallowing stops in time.
  const std::vector<Case> cases = {
      // xterm, normal and application cursor mode
      {"xterm up", "\x1b[A", {ext(72)}},
      {"xterm down", "\x1b[B", {ext(80)}},
      {"xterm right", "\x1b[C", {ext(77)}},
      {"xterm left", "\x1b[D", {ext(75)}},
      {"xterm app up", "\x1bOA", {ext(72)}},
      {"xterm app down", "\x1bOB", {ext(80)}},
      {"xterm app right", "\x1bOC", {ext(77)}},
      {"xterm app left", "\x1bOD", {ext(75)}},
      {"xterm home", "\x1b[H", {ext(71)}},
      {"xterm end", "\x1b[F", {ext(79)}},
      {"xterm app home", "\x1bOH", {ext(71)}},
      {"xterm app end", "\x1bOF", {ext(79)}},
      {"insert", "\x1b[2~", {ext(82)}},
      {"delete", "\x1b[3~", {ext(83)}},
      {"page up", "\x1b[5~", {ext(73)}},
      {"page down", "\x1b[6~", {ext(81)}},
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
      {"F5-F8", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~", {ext(63), ext(64), ext(65), ext(66)}},
      {"F9-F12", "\x1b[20~\x1b[21~\x1b[23~\x1b[24~", {ext(67), ext(68), ext(133), ext(134)}},
      {"xterm ctrl left", "\x1b[1;5D", {ext(115)}},
      {"xterm ctrl right", "\x1b[1;5C", {ext(116)}},
      {"xterm ctrl end", "\x1b[1;5F", {ext(117)}},
      {"xterm ctrl home", "\x1b[1;5H", {ext(119)}},
      {"xterm ctrl page up/down", "\x1b[5;5~\x1b[6;5~", {ext(132), ext(118)}},
      {"xterm shift left is left", "\x1b[1;2D", {ext(75)}},
      {"xterm alt up", "\x1b[1;3A", {ext(152)}},
      {"xterm ctrl F1 and F12", "\x1b[1;5P\x1b[24;5~", {ext(94), ext(138)}},
      {"xterm shift F1 and alt F10", "\x1b[1;2P\x1b[21;3~", {ext(84), ext(113)}},
      {"shift tab", "\x1b[Z", {ext(15)}},
      // tmux and screen
      {"tmux home/end", "\x1b[1~\x1b[4~", {ext(71), ext(79)}},
      {"tmux ctrl end", "\x1b[4;5~", {ext(117)}},
      {"tmux ctrl home", "\x1b[1;5~", {ext(119)}},
      {"screen F1", "\x1bOP", {ext(59)}},
      // rxvt
      {"rxvt home/end", "\x1b[7~\x1b[8~", {ext(71), ext(79)}},
      {"rxvt F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {ext(59), ext(60), ext(61), ext(62)}},
      {"rxvt ctrl left/right", "\x1bOd\x1bOc", {ext(115), ext(116)}},
      {"rxvt ctrl up/down", "\x1bOa\x1bOb", {ext(141), ext(145)}},
      {"rxvt ctrl end/home", "\x1b[8^\x1b[7^", {ext(117), ext(119)}},
      {"rxvt ctrl end in xterm form", "\x1b[8;5~", {ext(117)}},
      {"rxvt shift arrows", "\x1b[a\x1b[d", {ext(72), ext(75)}},
      {"rxvt shift insert", "\x1b[2$", {ext(82)}},
      {"alt with a cursor key as ESC ESC", "\x1b\x1b[D", {ext(155)}},
      // the Linux console
      {"linux F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {ext(59), ext(60), ext(61), ext(62), ext(63)}},
      {"keypad in application mode", "\x1bOp\x1bOy\x1bOk\x1bOM", {"0", "9", "+", "\r"}},
      // plain bytes
      {"backspace as DEL", "\x7f", {ch(8)}},
      {"backspace as BS", "\x08", {ch(8)}},
      {"enter", "\r", {"\r"}},
      {"line feed stays", "\n", {"\n"}},
      {"tab and ctrl keys", "\t\x03\x1a", {"\t", ch(3), ch(26)}},
      {"ctrl space", std::string(1, '\0'), {ext(3)}},
      {"a paste comes out whole", "abc 12.5\r", {"a", "b", "c", " ", "1", "2", ".", "5", "\r"}},
      // noise
      {"unknown CSI is swallowed", "\x1b[99~x", {"x"}},
      {"private CSI is swallowed", "\x1b[?1;2cx", {"x"}},
      {"focus report is swallowed", "\x1b[Iy", {"y"}},
      {"unknown SS3 is swallowed", "\x1bO5zq", {"q"}},
      {"broken sequence keeps the byte that broke it", "\x1b[1;\r", {"\r"}},
      {"linux unknown F key swallowed", "\x1b[[Zk", {"k"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decodeAll(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, AltWithALetterOrDigitGivesItsScanCode) {
  // The scan codes follow the rows of the keyboard, not the alphabet: q to p are 16 to 25, a to l
  // are 30 to 38, z to m are 44 to 50. Some rows write Esc as \033 because a hex escape has no
  // fixed length and would take a following a, c or digit into itself; an octal one ends after
  // three digits.
  const std::vector<Case> cases = {
      {"alt q", "\x1bq", {ext(16)}},
      {"alt P", "\x1bP", {ext(25)}},
      {"alt a", "\033a", {ext(30)}},
      {"alt l", "\x1bl", {ext(38)}},
      {"alt z", "\x1bz", {ext(44)}},
      {"alt m", "\x1bm", {ext(50)}},
      {"alt s", "\x1bs", {ext(31)}},
      {"alt y", "\x1by", {ext(21)}},
      {"alt n", "\x1bn", {ext(49)}},
      {"alt c", "\033c", {ext(46)}},
      {"alt 1", "\0331", {ext(120)}},
      {"alt 0", "\0330", {ext(129)}},
      // Not Alt keys: the Esc comes first, then the other key.
      {"esc then space", "\x1b ", {ch(27), " "}},
      {"esc then esc", "\x1b\x1b", {ch(27), ch(27)}},
      {"esc then esc and a letter", "\x1b\x1bq", {ch(27), ext(16)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decodeAll(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, EscAloneIsTheEscKeyOnlyAfterTheTimeout) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.feed("\x1b", 1000), Keys{});
  // The deadline is the time of the byte plus the timeout, 1,000 + 25,000. It counts as reached at
  // that very microsecond, and once the Esc is handed out there is no deadline left.
  ASSERT_EQ(decoder.deadline(), 26'000);
  EXPECT_EQ(decoder.flush(25'999), Keys{});
  EXPECT_EQ(decoder.flush(26'000), Keys{ch(27)});
  EXPECT_EQ(decoder.deadline(), std::nullopt);
  EXPECT_EQ(decoder.flush(100'000), Keys{});
}

TEST(KeyDecoder, ALetterAfterTheTimeoutIsNotAlt) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.feed("\x1b", 0), Keys{});
  // Exactly 25,000 after the Esc is already too late for Alt; below, 74,999 is 24,999 after the
  // second Esc and still makes Alt with q. The parentheses keep the macro from splitting its
  // arguments at the comma inside the braces.
  EXPECT_EQ(decoder.feed("q", 25'000), (Keys{ch(27), "q"}));
  EXPECT_EQ(decoder.feed("\x1b", 50'000), Keys{});
  EXPECT_EQ(decoder.feed("q", 74'999), Keys{ext(16)});
}

TEST(KeyDecoder, SequenceSplitAcrossReadsWithinTheTimeout) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.feed("\x1b", 0), Keys{});
  EXPECT_EQ(decoder.feed("[", 10'000), Keys{});
  EXPECT_EQ(decoder.flush(30'000), Keys{});  // the timeout counts from the last byte
  EXPECT_EQ(decoder.feed("1;5", 30'000), Keys{});
  // This is 30,000 after the bracket but only 10,000 after the read before it, so the sequence is
  // still whole and gives Ctrl with left.
  EXPECT_EQ(decoder.feed("D", 40'000), Keys{ext(115)});
}

TEST(KeyDecoder, UnfinishedStartsSettleAtTheTimeout) {
  // What a person could have typed comes out as keys, while a sequence already past its opening is
  // dropped. In the last row even the first Esc is held back, since a cursor key's final letter
  // would have made the whole an Alt key.
  const std::vector<Case> cases = {
      {"esc [ is esc and [", "\x1b[", {ch(27), "["}},
      {"esc O is alt O", "\x1bO", {ext(24)}},
      {"a cut-off sequence is dropped", "\x1b[1;5", {}},
      {"a cut-off linux F key is dropped", "\x1b[[", {}},
      {"esc esc [ is two escs and [", "\x1b\x1b[", {ch(27), ch(27), "["}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder;
    EXPECT_EQ(decoder.feed(c.bytes, 0), Keys{});
    EXPECT_EQ(decoder.flush(25'000), c.keys);
    // A key typed after the settling comes out alone, which shows that nothing of the unfinished
    // start is left in the decoder.
    EXPECT_EQ(decoder.feed("x", 30'000), Keys{"x"});
  }
}

// A terminal left reporting the mouse by an earlier program: its reports are dropped whole, as
// focus reports are, and the keys around them come through.
TEST(KeyDecoder, MouseReportsAreDropped) {
  // The old form has exactly three bytes after the M, whatever their values. In the third row they
  // are a space, an Esc and a bracket, so the x behind them is a key; the other forms run to their
  // closing M or m.
  const std::vector<Case> cases = {
      {"old form, a press at column 1, row 1", "a\x1b[M !!b", {"a", "b"}},
      {"old form, far out: bytes of the upper half", "\x1b[M#\xff\x80\x1b[A", {ext(72)}},
      {"old form, bytes that look like Esc and a key", "\x1b[M \x1b[x", {"x"}},
      {"SGR press and release", "\x1b[<0;12;7M\x1b[<0;12;7m5", {"5"}},
      {"SGR wheel far out", "\x1b[<65;1000;400M\r", {"\r"}},
      {"urxvt form", "\x1b[32;12;7Mq", {"q"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The steps of decodeAll are repeated here because the decoder itself is needed afterwards, to
    // ask for its count of dropped characters.
    KeyDecoder decoder;
    Keys keys = decoder.feed(c.bytes, 0);
    for (auto& key : decoder.flush(1'000'000)) keys.push_back(key);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(decoder.takeDropped(), 0) << "no beep";
  }
  // Split between reads within the timeout, and cut off by it.
  KeyDecoder decoder;
  EXPECT_EQ(decoder.feed("\x1b[M", 0), Keys{});
  EXPECT_EQ(decoder.feed(" !", 10'000), Keys{});
  // The first byte is the third and last of the report begun at 0, so the 7 is already a key.
  EXPECT_EQ(decoder.feed("!7", 20'000), Keys{"7"});
  EXPECT_EQ(decoder.feed("\x1b[M !", 30'000), Keys{});
  EXPECT_EQ(decoder.flush(55'000), Keys{});
  // The report at 30,000 lacked its third byte when the timeout ended it at 55,000; had it still
  // been open, it would have eaten this 8.
  EXPECT_EQ(decoder.feed("8", 60'000), Keys{"8"});
  EXPECT_EQ(decoder.takeDropped(), 0);
}

TEST(KeyDecoder, BytesArrivingAfterTheTimeoutFirstSettleWhatWasHeld) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.feed("\x1b", 0), Keys{});
  // No flush came in between, so feed must compare the times itself before it looks at the new
  // bytes. Otherwise the held Esc would join the sequence and turn up into Alt with up.
  EXPECT_EQ(decoder.feed("\x1b[A", 40'000), (Keys{ch(27), ext(72)}));
}

TEST(KeyDecoder, TheTimeoutIsConfigurable) {
  KeyDecoder decoder(100'000);
  EXPECT_EQ(decoder.feed("\x1b", 0), Keys{});
  // With the default timeout, 90,000 would be too late and the Esc would come out on its own.
  EXPECT_EQ(decoder.feed("q", 90'000), Keys{ext(16)});
  EXPECT_EQ(KeyDecoder::escTimeoutFrom(nullptr), 25'000);
  EXPECT_EQ(KeyDecoder::escTimeoutFrom(""), 25'000);
  // The setting is text in milliseconds and the result is in microseconds. Zero is accepted as a
  // value; a word or a negative number falls back to the default.
  EXPECT_EQ(KeyDecoder::escTimeoutFrom("10"), 10'000);
  EXPECT_EQ(KeyDecoder::escTimeoutFrom("0"), 0);
  EXPECT_EQ(KeyDecoder::escTimeoutFrom("fast"), 25'000);
  EXPECT_EQ(KeyDecoder::escTimeoutFrom("-5"), 25'000);
}

TEST(KeyDecoder, Utf8CharactersOfTheUpperHalfBecomeTheirByte) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.feed("\xc3\xa9", 0), Keys{ch(130)});                         // é
  EXPECT_EQ(decoder.feed("\xe2\x96\x91\xc2\xa0", 0), (Keys{ch(176), ch(255)}));  // ░ and no-break space
  EXPECT_EQ(decoder.takeDropped(), 0);

  // Split between reads.
  EXPECT_EQ(decoder.feed("\xc3", 0), Keys{});
  // The lead byte was held from the read before, and the two together make the one key.
  EXPECT_EQ(decoder.feed("\xa9", 1000), Keys{ch(130)});
}

TEST(KeyDecoder, OtherNonAsciiCharactersAreDroppedAndCounted) {
  // The count is of characters, not bytes: nine bytes are lost here but they count as four. The
  // literal is in pieces because \xc3 directly followed by an a would be read as one longer hex
  // escape.
  KeyDecoder decoder;
  // A euro sign, an emoji, a stray continuation byte, a lead byte cut off by 'a'.
  EXPECT_EQ(decoder.feed("\xe2\x82\xac"
                         "\xf0\x9f\x98\x80"
                         "\x80"
                         "\xc3"
                         "a",
                         0),
            Keys{"a"});
  EXPECT_EQ(decoder.takeDropped(), 4);
  // Asking for the count also resets it, so the same loss is not reported twice.
  EXPECT_EQ(decoder.takeDropped(), 0);
  // A character still incomplete when the timeout runs out.
  EXPECT_EQ(decoder.feed("\xe2\x96", 0), Keys{});
  EXPECT_EQ(decoder.flush(25'000), Keys{});
  // The two bytes held were the start of one character, so they count once.
  EXPECT_EQ(decoder.takeDropped(), 1);
}

TEST(KeyDecoder, WithoutUtf8EveryByteIsACharacter) {
  KeyDecoder decoder(KeyDecoder::defaultEscTimeoutMicros, false);
  // Each byte passes as its own key, though the pair would be a single é with UTF-8 on.
  EXPECT_EQ(decoder.feed("\xc3\xa9", 0), (Keys{ch(0xc3), ch(0xa9)}));
}

TEST(Cp437, GlyphsAndTheWayBack) {
  struct Glyph {
    unsigned char byte;
    char32_t code;
    const char* utf8;
  };
  const std::vector<Glyph> glyphs = {
      {'A', U'A', "A"},
      {130, U'\u00E9', "\xc3\xa9"},
      {128, U'\u00C7', "\xc3\x87"},
      {176, U'\u2591', "\xe2\x96\x91"},
      {196, U'\u2500', "\xe2\x94\x80"},
      {219, U'\u2588', "\xe2\x96\x88"},
      {224, U'\u03B1', "\xce\xb1"},
      {254, U'\u25A0', "\xe2\x96\xa0"},
      {1, U'\u263A', "\xe2\x98\xba"},
  };
  for (const auto& g : glyphs) {
    // The cast makes the trace show a number; an unsigned char would be printed as a character.
    SCOPED_TRACE(static_cast<int>(g.byte));
    EXPECT_EQ(cp437::toUnicode(g.byte), g.code);
    EXPECT_EQ(cp437::toUtf8(g.byte), g.utf8);
    // The way back exists for bytes from 128 up only, so the rows for A and for byte 1 are checked
    // in one direction.
    if (g.byte >= 128) {
      EXPECT_EQ(cp437::upperHalfByte(g.code), g.byte);
    }
  }
  EXPECT_EQ(cp437::upperHalfByte(U'\u263A'), std::nullopt);  // lower-half picture
  EXPECT_EQ(cp437::upperHalfByte(U'\u20AC'), std::nullopt);  // euro sign
  EXPECT_EQ(cp437::upperHalfByte(U'A'), std::nullopt);
  // Every upper-half glyph leads back to its own byte: no glyph appears twice.
  for (int byte = 128; byte < 256; ++byte) {
    EXPECT_EQ(cp437::upperHalfByte(cp437::toUnicode(static_cast<unsigned char>(byte))), byte) << byte;
  }
}

}  // namespace
}  // namespace nova
