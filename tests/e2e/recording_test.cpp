// Recordings of the real binary: a game recorded in the pseudo-terminal replays to the screen it
// ended on headless (--check), as an asciicast rendered by libvterm (--cast), and in a terminal
// of another size (--replay), where the viewer's keys end and pause it. A file that is not a
// recording, or a path that cannot be written, is refused before the terminal is touched; a
// disk that fills ends the recording and not the game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace nova::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Binary mode brings every byte back as it is on disk, 0xff and zero bytes included. A file that
// cannot be opened gives an empty string and no error, so a caller sees the failure only in its
// own comparison.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are written out before a test starts the game on the path.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The process id in the directory's name keeps test programs running side by side apart. Within
// one process the same name is the same file for every test. The directory is made on each call
// because Recorded's TearDownTestSuite removes it, and tests may still ask for paths after that.
fs::path scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("nova-recording-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir / name;
}

// What --check prints: the 25 rows of the last screen, then its counts.
struct Check {
  int status = -1;
  std::vector<std::string> rows;
  std::string screens, digest, end, err;
};

// Runs the replay with --check and any further arguments, then splits its output by position first
// and by prefix after. A failed run still returns, with its status, its error text and whatever
// rows it printed, so the tests check the status themselves.
Check check(const fs::path& recording, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--replay", recording.string(), "--check"};
  args.insert(args.end(), more.begin(), more.end());
  const PlainRun run = runPlain(Stream::Null, Stream::Pipe, {}, 60s, args);
  Check out;
  out.status = run.status;
  out.err = run.err;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    // The first 25 lines are screen rows whatever they say, so a row of the game that happens to
    // begin with "end: " is not taken for a count. Only later lines are matched by prefix, and one
    // with no known prefix is dropped.
    if (out.rows.size() < 25) {
      out.rows.push_back(line);
    } else if (line.rfind("screens: ", 0) == 0) {
      // The offset is the length of the prefix: 9 for "screens: ", and in the same way 8 for
      // "digest: " and 5 for "end: ". A changed label needs both its text and its number changed.
      out.screens = line.substr(9);
    } else if (line.rfind("digest: ", 0) == 0) {
      out.digest = line.substr(8);
    } else if (line.rfind("end: ", 0) == 0) {
      out.end = line.substr(5);
    }
  }
  return out;
}

// libvterm fed with bytes, as the pseudo-terminal's emulator is.
class Emulator {
 public:
  Emulator() : vt_(vterm_new(25, 80)) {
    // UTF-8 has to be on before the first byte is fed, or the line-drawing and other non-ASCII
    // characters would be read as single bytes.
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  // Freeing the terminal also frees the screen obtained from it, so screen_ needs no release of
  // its own.
  ~Emulator() { vterm_free(vt_); }
  // A copy would hold the same vt_, and the two destructors would free it twice.
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  // Rows and columns count from 1 here, as in the pseudo-terminal's helpers, and from 0 in
  // libvterm: cell(1, 1) reads position 0,0 and cell(25, 80) reads 24,79.
  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    return c;
  }
  std::string rowText(int row) const {
    std::string text;
    for (int col = 1; col <= 80; ++col) {
      // A cell never written holds code 0. It becomes a space, so that a row keeps its 80 columns
      // and compares equal to one the game filled with blanks.
      const char32_t code = cell(row, col).chars[0];
      appendUtf8(text, code == 0 ? U' ' : code);
    }
    return text;
  }
  // Gives the colour as a number comparable with PtySession's foregroundAt and backgroundAt. A
  // colour that is not an index into the palette gives -1.
  int colour(int row, int col, bool foreground) const {
    VTermScreenCell c = cell(row, col);
    const VTermColor& colour = foreground ? c.fg : c.bg;
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return -1;
    return pcColourOfIndex(colour.indexed.idx, foreground, c.attrs.bold);
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// An asciicast read strictly: the header's fields, then events of time, "o" and text whose
// times never go back. Empty when well formed; otherwise what is wrong.
std::string readCast(const std::string& cast, std::vector<std::string>& texts) {
  std::istringstream lines(cast);
  std::string line;
  if (!std::getline(lines, line)) return "no header";
  // The fields are looked for as text, so their spacing counts too: a header with "width":80 and
  // no space is refused.
  for (const char* field : {"\"version\": 2", "\"width\": 80", "\"height\": 25", "\"timestamp\": "}) {
    if (line.find(field) == std::string::npos) return "the header lacks " + std::string(field) + ": " + line;
  }
  double last = 0;
  while (std::getline(lines, line)) {
    // The shortest line let through has four characters, which keeps the look at its first and
    // last characters and the number after the bracket within the line.
    if (line.size() < 4 || line.front() != '[' || line.back() != ']') return "not an event: " + line;
    std::size_t at = 1;
    // stod counts the characters it read from the substring, which starts one past the bracket, so
    // one is added to get back to a position in the line. In [1.25, "o", "x"] it reads 4
    // characters, and 4 + 1 = 5 is the index of the comma.
    const double time = std::stod(line.substr(at), &at);
    if (time < last) return "time goes back: " + line;
    last = time;
    at += 1;
    // The separator is exactly 7 characters: comma, space, the quoted o, comma, space. The step of
    // 7 after it lands on the quote that opens the text.
    if (line.compare(at, 7, ", \"o\", ") != 0) return "not an output event: " + line;
    at += 7;
    if (line[at] != '"') return "no text: " + line;
    std::string text;
    // Undoes the JSON escapes, stopping at the first quote that is not escaped. The bound leaves
    // out the closing bracket.
    for (++at; at < line.size() - 1 && line[at] != '"'; ++at) {
      if (line[at] != '\\') {
        text += line[at];
        continue;
      }
      const char e = line[++at];
      if (e == 'u') {
        text += static_cast<char>(std::stoi(line.substr(at + 1, 4), nullptr, 16));
        at += 4;
      } else if (e == '"' || e == '\\' || e == '/') {
        text += e;
      } else {
        return "unknown escape in: " + line;
      }
    }
    // The closing quote must be the last character but one, right before the bracket; anything
    // between the two is an error.
    if (at != line.size() - 2) return "text not closed: " + line;
    texts.push_back(text);
  }
  // A header with no events after it also counts as well formed, so a caller that needs events has
  // to check the number of texts.
  return {};
}

// The game's screen in the terminal: its rows, and its colours as "fg,bg" per cell.
struct Shown {
  std::vector<std::string> rows;
  std::vector<std::string> colours;
};
Shown shownBy(const PtySession& game) {
  // gameRow and gameCol turn the game's own 25 by 80 positions into positions in the window, so
  // what is shown in windows of different sizes can be compared cell by cell.
  Shown shown{gameRowsShown(game), {}};
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    for (int col = 1; col <= 80; ++col) {
      const int r = gameRow(game.rows(), row), c = gameCol(game.cols(), col);
      line += std::to_string(game.foregroundAt(r, c)) + ',' + std::to_string(game.backgroundAt(r, c)) + ' ';
    }
    shown.colours.push_back(line);
  }
  return shown;
}

// Two equal screens give an empty string, which is why the tests compare the result with "": a
// failure then prints just the rows that differ.
std::string differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::string out;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "<none>", y = i < b.size() ? b[i] : "<none>";
    if (x != y) out += "row " + std::to_string(i + 1) + ":\n  " + x + "\n  " + y + "\n";
  }
  return out;
}

// One recording of a real game for the tests below: the title for a moment, a mission's
// entries with their clicks, ended by SIGTERM during the distribution's pause.
class Recorded : public testing::Test {
 protected:
  // Runs once for all the tests of the fixture. Both pointers are set before the first ASSERT,
  // since a failing ASSERT returns from here and TearDownTestSuite still uses path_.
  static void SetUpTestSuite() {
    path_ = new fs::path(scratch("game.nvr"));
    shown_ = new Shown();
    PtySession game({.args = {"--record", path_->string()}});
    ASSERT_TRUE(game.waitForText("Press 'S'"));
    // Keeps the title in the recording for a while, so that a replay at normal speed stays on it
    // long enough for the tests that press a key there.
    game.pump(1500ms);
    game.resize(30, 100);  // noted in the recording; the game itself never sees it
    ASSERT_TRUE(reachFirstEntry(game));
    game.send("100\r");
    // An x and a backspace among the digits put more than plain numbers into the recording. The
    // escape \b ends at the b; the two zeros after it are keys.
    game.send("1x\b00\r");
    game.send("100\r");
    ASSERT_TRUE(game.waitForText("You have an E.T.A of"));
    game.pump(1s);
    game.signal(SIGTERM);
    // Death by a signal is told as 128 plus its number: SIGTERM is 15, so the status is 143, the
    // number the tests below look for.
    ASSERT_EQ(game.waitForExit(), 128 + SIGTERM);
    *shown_ = shownBy(game);
  }
  static void TearDownTestSuite() {
    // Removes the whole scratch directory, not only the recording, so the files the fixture's
    // tests left there go too. It has to come before path_ is deleted.
    fs::remove_all(path_->parent_path());
    delete path_;
    delete shown_;
  }
  // Static because googletest makes a new fixture object for each test, while the recording is
  // made once. The tests share it, so one that wants to change the bytes writes a copy under
  // another name.
  static fs::path* path_;
  static Shown* shown_;
};
fs::path* Recorded::path_ = nullptr;
Shown* Recorded::shown_ = nullptr;

TEST_F(Recorded, CheckShowsTheScreenTheGameEndedOn) {
  const Check c = check(*path_);
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(differences(c.rows, shown_->rows), "");
  // The status is the 143 that SetUpTestSuite saw, now read out of the recording.
  EXPECT_EQ(c.end.rfind("the game ended with status 143", 0), 0u) << c.end;
  EXPECT_EQ(c.digest.size(), 16u);
  EXPECT_LT(fs::file_size(*path_), 4000u) << "a few seconds of play";
  // The same recording always gives the same digest.
  EXPECT_EQ(check(*path_).digest, c.digest);
}

TEST_F(Recorded, TheHeaderAndTheWindowsSizes) {
  const std::string bytes = readFile(*path_);
  // A search from the end limited to position 0 asks whether the text begins so. NOVA_VERSION is
  // joined to its neighbours by the compiler and must therefore be a string literal.
  EXPECT_EQ(bytes.rfind("novacaduceus-recording 2\ngame " NOVA_VERSION "\nwindow 80x25\nclock ", 0), 0u)
      << bytes.substr(0, 80);
  // Columns come before rows: 0x64 is 100 and 0x1e is 30, the reverse of the order resize takes
  // them in.
  EXPECT_NE(bytes.find("\xc4\x64\x1e"), std::string::npos) << "the window's change to 100x30";
  // The status takes two bytes, seven bits in each with the low ones first: 0x8f gives 15, 0x01
  // gives 1 * 128, together 143.
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\xc5\x8f\x01") << "the end, with the status 143 of SIGTERM";
}

TEST_F(Recorded, TheCastRendersToTheSameScreenAndColours) {
  const fs::path cast = scratch("game.cast");
  const Check c = check(*path_, {"--cast", cast.string()});
  ASSERT_EQ(c.status, 0) << c.err;
  std::vector<std::string> texts;
  ASSERT_EQ(readCast(readFile(cast), texts), "");
  // readCast accepts a cast without events, so this makes sure there is something to draw.
  ASSERT_GE(texts.size(), 3u);
  Emulator emulator;
  // One emulator takes all the texts in order, since each one draws on the screen the earlier ones
  // left.
  for (const std::string& text : texts) emulator.feed(text);
  std::vector<std::string> rows, colours;
  for (int row = 1; row <= 25; ++row) {
    rows.push_back(emulator.rowText(row));
    std::string line;
    for (int col = 1; col <= 80; ++col)
      line += std::to_string(emulator.colour(row, col, true)) + ',' + std::to_string(emulator.colour(row, col, false)) + ' ';
    colours.push_back(line);
  }
  EXPECT_EQ(differences(rows, c.rows), "");
  // The colours are compared with the live terminal's because --check prints only characters. The
  // strings match only while this loop and shownBy write a cell in the same form.
  EXPECT_EQ(differences(colours, shown_->colours), "") << "the cast's colours are the terminal's";
}

TEST_F(Recorded, ReplaysInAWindowOfAnotherSize) {
  // The window is larger than the game's screen both ways, so the recorded screen has to be found
  // at its place inside it, which shownBy does.
  PtySession replay({.rows = 34, .cols = 100, .args = {"--replay", path_->string()}});
  // The recorded end is a SIGTERM the game acted on; the replay ends there with status 0.
  ASSERT_EQ(replay.waitForExit(30s), 0) << replay.screenText();
  const Shown shown = shownBy(replay);
  EXPECT_EQ(differences(shown.rows, shown_->rows), "");
  EXPECT_EQ(differences(shown.colours, shown_->colours), "");
  EXPECT_TRUE(replay.modesRestored());
}

TEST_F(Recorded, TheViewersKeysEndAndPauseAReplay) {
  {
    PtySession replay({.args = {"--replay", path_->string()}});
    ASSERT_TRUE(replay.waitForText("Press 'S'"));
    replay.send("q");
    EXPECT_EQ(replay.waitForExit(2s), 0) << "q ends the replay at once, long before the recording's end";
    EXPECT_TRUE(replay.modesRestored());
  }
  PtySession replay({.args = {"--replay", path_->string()}});
  ASSERT_TRUE(replay.waitForText("Press 'S'"));
  replay.send(" ");
  // Gives the key time to arrive and output already on its way time to be read. A snapshot taken
  // sooner could differ from a screen that is properly paused.
  replay.pump(300ms);
  const std::string paused = replay.screenText();
  replay.pump(1500ms);
  EXPECT_EQ(replay.screenText(), paused) << "the title's marquee stands still while paused";
  replay.send("x");  // any other key does nothing
  replay.pump(300ms);
  EXPECT_EQ(replay.screenText(), paused);
  replay.send(" ");
  EXPECT_TRUE(replay.waitUntil([&] { return replay.screenText() != paused; }, 2s)) << "Space goes on";
  replay.send(key::esc);
  EXPECT_EQ(replay.waitForExit(3s), 0);
}

TEST_F(Recorded, FasterAndSlower) {
  // Taken before the process starts, so the limit of 4 seconds covers its start and its end as
  // well as the replay.
  const auto start = std::chrono::steady_clock::now();
  PtySession replay({.args = {"--replay", path_->string(), "--speed", "40"}});
  ASSERT_EQ(replay.waitForExit(20s), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << "the recording is several seconds long";
  EXPECT_EQ(differences(shownBy(replay).rows, shown_->rows), "");
  // One of each kind refused: zero, a negative number, a word, and a number that is too large. All
  // end with status 2, the status of a bad command line or file.
  for (const char* speed : {"0", "-1", "fast", "1e9"}) {
    const PlainRun run = runPlain(Stream::Null, Stream::Pipe, {}, 10s, {"--replay", path_->string(), "--speed", speed});
    EXPECT_EQ(run.status, 2) << speed;
    EXPECT_NE(run.err.find("--speed takes a number"), std::string::npos) << run.err;
  }
}

TEST_F(Recorded, AnotherGameIsToldTheFirstStepItDiffersAt) {
  // The recording with one key changed: the game asks for something else from there on.
  std::string bytes = readFile(*path_);
  // The bytes are a count of 1 and then the key. The length is given explicitly, and the escape
  // ends before the s because s is no hex digit.
  const std::size_t s = bytes.find(std::string("\x01s", 2));  // the one key "s" of a wait
  ASSERT_NE(s, std::string::npos);
  // One key replaces another, so the file keeps its length and its steps stay well formed. What
  // fails is the game's course and not the reading, hence status 1 and not 2 below.
  bytes[s + 1] = 'n';
  const fs::path other = scratch("other.nvr");
  writeFile(other, bytes);
  const Check c = check(other);
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err.rfind("novacaduceus: " + other.string() + ": step ", 0), 0u) << c.err;
  EXPECT_NE(c.err.find("the game asked for"), std::string::npos) << c.err;
  EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1);
}

TEST(Recording, AFileThatIsNotARecordingNeverTouchesTheTerminal) {
  const std::string good = "novacaduceus-recording 1\ngame 1\nwindow 80x25\nclock 5\n\n";
  const struct {
    // std::string and not a C string, because the truncated file ends in a zero byte that a C
    // string would lose.
    std::string name, bytes, problem;
  } files[] = {
      {"truncated.nvr", good + "\x40\xc2\x00"s, "step 2: truncated: the file ends inside a count of keys"},
      {"newer.nvr", "novacaduceus-recording 7\n", "recorded in format version 7, newer than the versions 1 and 2"},
      {"corrupt.nvr", good + "\xff", "step 1: corrupt: no step begins with the byte 0xff"},
      {"text.nvr", "hello\n", "not a recording"},
  };
  for (const auto& f : files) {
    const fs::path path = scratch(f.name);
    writeFile(path, f.bytes);
    for (const bool headless : {false, true}) {
      std::vector<std::string> args = {"--replay", path.string()};
      if (headless) args.push_back("--check");
      // 200 columns keep the message, with its long temporary path, on one row, where rowText(1)
      // can read it whole.
      PtySession game({.cols = 200, .args = args});
      EXPECT_EQ(game.waitForExit(), 2) << f.name;
      const std::string line = "novacaduceus: " + path.string() + ": " + f.problem;
      EXPECT_EQ(game.rowText(1).substr(0, line.size()), line) << game.screenText();
      // The cursor on row 2 shows that exactly one line was printed. Together with the check for
      // the alternate screen it shows that the game never began to draw.
      EXPECT_EQ(game.cursor().row, 2) << "one line, and nothing else\n" << game.screenText();
      EXPECT_TRUE(game.cursor().visible);
      EXPECT_FALSE(game.altScreen());
    }
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--replay", "/nonexistent.nvr"}, {"--replay", "/"}, {"--record", "/nonexistent/dir/run.nvr"},
        {"--record", "/"}}) {
    PtySession game({.cols = 200, .args = args});
    EXPECT_EQ(game.waitForExit(), 2) << args[1];
    // Only the words "cannot be " are compared, since the same check serves paths that are to be
    // read and paths that are to be written, each with its own reason.
    EXPECT_EQ(game.rowText(1).rfind("novacaduceus: " + args[1] + ": cannot be ", 0), 0u) << game.screenText();
    EXPECT_EQ(game.cursor().row, 2) << game.screenText();
  }
}

TEST(Recording, AFullDiskEndsTheRecordingAndTheGameGoesOn) {
  // On Linux /dev/full opens like a file and fails each write with "No space left on device", so
  // the disk is full from the first byte.
  PtySession game({.cols = 120, .args = {"--record", "/dev/full"}});
  ASSERT_TRUE(game.waitForText("Press 'S'"));
  game.send(key::esc);
  ASSERT_TRUE(game.waitForText("Really Quit?"));
  game.send("y");
  // Status 0 although the recording failed: the player's own quit decides how the game ends.
  EXPECT_EQ(game.waitForExit(), 0);
  EXPECT_TRUE(game.waitForText("novacaduceus: /dev/full: the recording stopped after 0 bytes: No space left on device"))
      << game.screenText();
}

// ---- The player's files: nothing the game writes replaces a file it did not make

// A refusal before the terminal is touched: one line, naming the file, and exit status 2.
std::string refusedBeforeTheTerminal(const std::vector<std::string>& args, const std::string& line) {
  PtySession game({.cols = 200, .args = args});
  const auto status = game.waitForExit();
  // The status is empty when the process has not ended in time. That also differs from 2 and is
  // reported as "none".
  if (status != 2) return "exit status " + (status ? std::to_string(*status) : "none") + "\n" + game.screenText();
  if (game.rowText(1).substr(0, line.size()) != line || game.cursor().row != 2 || game.altScreen())
    return "not the one line " + line + "\n" + game.screenText();
  return {};
}

TEST_F(Recorded, NeitherARecordingNorACastIsWrittenOverAPlayersFile) {
  const fs::path notes = scratch("notes.txt"), copy = scratch("x.nvr"), link = scratch("link.nvr"),
                 dangling = scratch("dangling.nvr"), nowhere = scratch("nowhere.txt"), castLink = scratch("x-link.cast");
  writeFile(notes, std::string(1000, 'n'));
  fs::copy_file(*path_, copy, fs::copy_options::overwrite_existing);
  for (const auto& [from, to] : {std::pair{link, notes}, {dangling, nowhere}, {castLink, copy}}) {
    // Making a link fails where the name is taken. Removing a link takes away the link itself and
    // leaves the file it points to.
    fs::remove(from);
    fs::create_symlink(to, from);
  }
  const std::string recording = readFile(copy);
  const struct {
    std::vector<std::string> args;
    // The path the message has to name. It is the argument as given, so for a link it is the link
    // and not its target.
    fs::path named;
    std::string problem;
  } cases[] = {
      {{"--record", notes}, notes, "is not a recording: the game writes over no other file, and left it as it is"},
      {{"--record", link}, link, "is a symbolic link: the game writes no file through one"},
      {{"--record", dangling}, dangling, "is a symbolic link: the game writes no file through one"},
      {{"--replay", copy, "--cast", copy}, copy, "is the recording itself: the cast needs a file of its own"},
      {{"--replay", copy, "--cast", castLink}, castLink, "is the recording itself: the cast needs a file of its own"},
      {{"--replay", copy, "--cast", notes}, notes,
       "is not an asciicast of the game's: the game writes over no other file, and left it as it is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.named.string());
    EXPECT_EQ(refusedBeforeTheTerminal(c.args, "novacaduceus: " + c.named.string() + ": " + c.problem), "");
    // Checked after each case, so a file changed by a refusal is blamed on the right arguments.
    // The file nowhere must not appear, as it would if the game opened the dangling link for
    // writing.
    EXPECT_EQ(readFile(notes), std::string(1000, 'n'));
    EXPECT_EQ(readFile(copy), recording);
    EXPECT_FALSE(fs::exists(nowhere));
  }
  EXPECT_EQ(check(copy).status, 0) << "the recording still replays";

  // The game's own files it replaces, as a player expects: an earlier cast, an earlier recording.
  const fs::path cast = scratch("x.cast");
  ASSERT_EQ(check(copy, {"--cast", cast}).status, 0);
  const std::string firstCast = readFile(cast);
  ASSERT_EQ(check(copy, {"--cast", cast}).status, 0);
  EXPECT_EQ(readFile(cast), firstCast) << "a recording gives the same cast every time";
  PtySession game({.args = {"--record", copy.string()}});
  ASSERT_TRUE(game.waitForText("Press 'S'"));
  game.send(key::esc);
  ASSERT_TRUE(game.waitForText("Really Quit?"));
  game.send("y");
  ASSERT_EQ(game.waitForExit(), 0);
  // The copied recording ended with status 143, so a 0 here can only come from the game just
  // played.
  EXPECT_EQ(check(copy).end.rfind("the game ended with status 0", 0), 0u) << "a new recording in its place";
}

TEST(Recording, OneGameAtATimeRecordsIntoAFile) {
  const fs::path same = scratch("same.nvr");
  PtySession first({.args = {"--record", same.string()}});
  // The title on the screen shows that the first game is running, with its recording open, before
  // the second one asks for the same file.
  ASSERT_TRUE(first.waitForText("Press 'S'"));
  EXPECT_EQ(refusedBeforeTheTerminal({"--record", same}, "novacaduceus: " + same.string() + ": is being written by another game"), "");
  first.send(key::esc);
  ASSERT_TRUE(first.waitForText("Really Quit?"));
  first.send("y");
  ASSERT_EQ(first.waitForExit(), 0);
  const Check c = check(same);
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.end.rfind("the game ended with status 0", 0), 0u) << c.end;
}

TEST(Recording, AGameKilledOutrightReplaysToTheScreenItShowedLast) {
  const fs::path killed = scratch("killed.nvr");
  PtySession game({.args = {"--record", killed.string()}});
  ASSERT_TRUE(reachFirstEntry(game));
  game.send("4");
  game.send("5");
  ASSERT_TRUE(game.waitForText("To Engines ? 45"));
  // Leaves the game time to finish writing what it has shown. SIGKILL cannot be caught, so nothing
  // more reaches the file afterwards.
  game.pump(300ms);
  game.signal(SIGKILL);
  game.waitForExit();
  const Shown shown = shownBy(game);
  const Check c = check(killed);
  EXPECT_EQ(c.status, 0) << c.err;
  // A killed game writes no end, so the replay names the last step it found and still counts as a
  // success.
  EXPECT_EQ(c.end.rfind("the recording stops after step ", 0), 0u) << c.end;
  EXPECT_EQ(differences(c.rows, shown.rows), "") << "the last screen is the one the player saw";
  PtySession replay({.args = {"--replay", killed.string()}});
  ASSERT_EQ(replay.waitForExit(20s), 0);
  EXPECT_EQ(differences(shownBy(replay).rows, shown.rows), "");
}

TEST_F(Recorded, PipesAreReadAndANamedPipeNobodyWritesToIsGivenUp) {
  const fs::path fifo = scratch("fifo.nvr");
  // mkfifo fails if the name already exists.
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  // Opening a named pipe for reading normally waits until some program opens it for writing. The
  // time is measured to show that the game gives up instead.
  const Check c = check(fifo);
  EXPECT_EQ(c.status, 2);
  EXPECT_EQ(c.err, "novacaduceus: " + fifo.string() + ": cannot be read: a named pipe that no program writes to\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

  const std::string digest = check(*path_).digest;
  for (const std::string& shell : {"--replay <(cat '" + path_->string() + "') --check",
                                   "--replay /dev/stdin --check < '" + path_->string() + "'"}) {
    SCOPED_TRACE(shell);
    // popen runs sh, which need not know the <( ) form, so bash is called by name. Its command
    // stands in double quotes, which is why the path inside uses single ones.
    FILE* run = popen(("bash -c \"" NOVA_BINARY " " + shell + "\" 2>&1").c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string out;
    char buffer[4096];
    while (const std::size_t got = fread(buffer, 1, sizeof buffer, run)) out.append(buffer, got);
    EXPECT_EQ(WEXITSTATUS(pclose(run)), 0) << out;
    // The digest of the file read directly must come out of both pipes too, which shows that the
    // whole recording got through.
    EXPECT_NE(out.find("digest: " + digest), std::string::npos) << out;
  }
}

TEST_F(Recorded, ACastOfARecordingWithoutItsStartIsTheSameEveryTime) {
  // A recording's "started" line is optional; without it the cast is stamped 0, not now.
  std::string bytes = readFile(*path_);
  const std::size_t started = bytes.find("started ");
  ASSERT_NE(started, std::string::npos);
  // The 1 added takes the newline along, so no blank line is left in the header, where it could
  // pass for the header's end.
  bytes.erase(started, bytes.find('\n', started) + 1 - started);
  const fs::path unstamped = scratch("unstamped.nvr"), one = scratch("one.cast"), two = scratch("two.cast");
  writeFile(unstamped, bytes);
  ASSERT_EQ(check(unstamped, {"--cast", one}).status, 0);
  // The timestamp of a cast counts whole seconds, so waiting more than one makes a stamp of the
  // present time differ between the two.
  std::this_thread::sleep_for(1100ms);
  ASSERT_EQ(check(unstamped, {"--cast", two}).status, 0);
  EXPECT_EQ(readFile(one), readFile(two));
  EXPECT_NE(readFile(one).find("\"timestamp\": 0,"), std::string::npos) << readFile(one).substr(0, 120);
}

// Random games of the real binary, recorded, each replayed headless: the screen the game
// ended on is the pseudo-terminal's, character for character. NOVA_EXACT_GAMES sets how many
// (make soak runs a hundred); NOVA_EXACT_SEED the first seed.
TEST(Recording, RandomGamesReplayExactly) {
  const int games = std::getenv("NOVA_EXACT_GAMES") ? std::atoi(std::getenv("NOVA_EXACT_GAMES")) : 3;
  const unsigned first =
      std::getenv("NOVA_EXACT_SEED") ? static_cast<unsigned>(std::atoi(std::getenv("NOVA_EXACT_SEED"))) : std::random_device{}();
  // Repeated keys are drawn more often: s, n and Enter are each 2 of the 20 entries, so a game
  // gets past the title more readily. Each entry is sent whole, the left arrow's three bytes
  // included.
  const std::vector<std::string> keys = {"s", "s", "n", "n", "y", "\r", "\r", "1", "5", "0", "9", "2",
                                         "x", " ", "c", "\x1b", "\x7f", "\x1b[D", "\x03", "q"};
  for (int g = 0; g < games; ++g) {
    // Each game has its own seed, counted up from the first. The trace names it, so a failing game
    // can be asked for again as the first of a new run.
    const unsigned seed = first + static_cast<unsigned>(g);
    SCOPED_TRACE("NOVA_EXACT_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const fs::path path = scratch("random-" + std::to_string(seed) + ".nvr");
    {
      PtySession game({.args = {"--record", path.string()}});
      ASSERT_TRUE(game.waitForText("Press 'S'"));
      const int count = std::uniform_int_distribution<int>(5, 25)(random);
      for (int k = 0; k < count; ++k) {
        game.pump(Millis(std::uniform_int_distribution<int>(20, 500)(random)));
        // No key once the game has gone: the terminal itself would echo it.
        if (!game.running()) break;
        game.send(keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)]);
      }
      game.pump(Millis(std::uniform_int_distribution<int>(0, 1000)(random)));
      // A game the keys have already ended gets no signal. The others are stopped after a random
      // wait, by either of two signals, so that the end falls at different points.
      if (game.running()) game.signal(random() % 2 ? SIGTERM : SIGHUP);
      ASSERT_TRUE(game.waitForExit());
      const Shown shown = shownBy(game);
      const Check c = check(path);
      ASSERT_EQ(c.status, 0) << c.err;
      EXPECT_EQ(differences(c.rows, shown.rows), "") << c.end;
    }
    // A failing ASSERT returns before this line and leaves the recording in place to be looked at.
    fs::remove(path);
  }
}

}  // namespace
}  // namespace nova::e2e
