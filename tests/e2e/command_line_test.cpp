// The command line, with and without a terminal, read as GNU programs read theirs: --help and
// --version answer and exit 0, the first of them given wins, any other option or any operand is
// named on standard error in one line with a pointer to --help, exit status 2; an answer that
// cannot be written is one line on standard error and exit status 1.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pty_harness.h"

extern char** environ;

namespace nova::e2e {
namespace {

struct Answer {
  int status = -1;
  std::string out, err;
};

std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

// Standard output closed, as `novacaduceus --help >&-` starts the game.
const char* const closedOutput = "";

// The game with `args`, standard input from /dev/null and both outputs to pipes: no terminal.
// With `outputTo`, standard output goes to that file instead, or is closed (closedOutput).
Answer runWithoutTerminal(const std::vector<std::string>& args, const char* outputTo = nullptr) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outputTo == closedOutput) {
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  } else if (outputTo != nullptr) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputTo, O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<std::string> words{NOVA_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, NOVA_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  Answer answer;
  answer.out = drain(out[0]);
  answer.err = drain(err[0]);
  int status = 0;
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) answer.status = WEXITSTATUS(status);
  return answer;
}

struct Case {
  std::vector<std::string> args;
  int status;
  std::string outStarts;  // empty: nothing on standard output
  std::string errHas;     // empty: nothing on standard error
};

const std::string help = "Usage: novacaduceus", version = "novacaduceus " NOVA_VERSION "\nCopyright (C) ";

const std::vector<Case> cases = {
    {{"--help"}, 0, help, ""},
    {{"-h"}, 0, help, ""},
    {{"--version"}, 0, version, ""},
    {{"--he"}, 0, help, ""},  // a long option abbreviated
    {{"--vers"}, 0, version, ""},
    // The first of --help and --version wins; options count before operands.
    {{"--help", "--version"}, 0, help, ""},
    {{"--version", "--help"}, 0, version, ""},
    {{"-h", "--version"}, 0, help, ""},
    {{"--help", "--frob"}, 0, help, ""},
    {{"--version", "extra"}, 0, version, ""},
    {{"extra", "--version"}, 0, version, ""},
    // Refused, each in one line.
    {{"--frob"}, 2, "", "novacaduceus: unrecognized option '--frob'; try 'novacaduceus --help'"},
    {{"--frob", "--help"}, 2, "", "unrecognized option '--frob'"},
    {{"-x"}, 2, "", "invalid option -- 'x'"},
    {{"-hx"}, 0, help, ""},
    {{"-xh"}, 2, "", "invalid option -- 'x'"},
    {{"--help=all"}, 2, "", "option '--help' doesn't allow an argument"},
    {{"--version=2"}, 2, "", "option '--version' doesn't allow an argument"},
    {{"start"}, 2, "", "extra operand 'start'; try 'novacaduceus --help'"},
    {{"-"}, 2, "", "extra operand '-'"},
    {{"--", "--help"}, 2, "", "extra operand '--help'"},
    // The recording's options leave the rest to the same reading.
    {{"--replay", "/nonexistent.nvr", "--check", "extra"}, 2, "", "extra operand 'extra'"},
    {{"--record", "/nonexistent/run.nvr", "--help"}, 0, help, ""},
    // An empty value (an unset variable in a script) is a mistake, never the option left out.
    {{"--record", ""}, 2, "", "novacaduceus: --record takes a file name, not an empty text; try 'novacaduceus --help'"},
    {{"--replay", ""}, 2, "", "--replay takes a file name, not an empty text"},
    {{"--replay", "/nonexistent.nvr", "--cast", ""}, 2, "", "--cast takes a file name, not an empty text"},
    {{"--replay", "/nonexistent.nvr", "--speed", ""}, 2, "", "--speed takes a number, not an empty text"},
};

TEST(CommandLine, AnswersWithoutATerminal) {
  for (const Case& c : cases) {
    std::string given;
    for (const std::string& arg : c.args) given += arg + " ";
    SCOPED_TRACE(given);
    const Answer answer = runWithoutTerminal(c.args);
    EXPECT_EQ(answer.status, c.status);
    if (c.outStarts.empty()) {
      EXPECT_EQ(answer.out, "");
    } else {
      EXPECT_EQ(answer.out.rfind(c.outStarts, 0), 0u) << answer.out;
    }
    if (c.errHas.empty()) {
      EXPECT_EQ(answer.err, "");
    } else {
      EXPECT_NE(answer.err.find(c.errHas), std::string::npos) << answer.err;
      EXPECT_EQ(answer.err.find('\n'), answer.err.size() - 1) << "one line";
    }
  }
}

// A full disk under standard output, or none at all: the answer is lost, which one line on
// standard error says.
TEST(CommandLine, AWriteErrorIsToldAndFails) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const Answer full = runWithoutTerminal({option}, "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "novacaduceus: write error: No space left on device\n");
    const Answer closed = runWithoutTerminal({option}, closedOutput);
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.err, "novacaduceus: write error: Bad file descriptor\n");
  }
}

TEST(CommandLine, HelpNamesTheKeysTheEnvironmentAndTheExitStatuses) {
  const Answer answer = runWithoutTerminal({"--help"});
  for (const char* part : {"--version", "Keys:", "Esc", "NOVACADUCEUS_SOUND", "ESCDELAY", "TERM",
                           "Exit status:", "128+N", "Report bugs to ", "Home page: <"}) {
    EXPECT_NE(answer.out.find(part), std::string::npos) << part;
  }
  // The usage's further forms on "  or:" lines, as help2man takes them into the synopsis.
  EXPECT_EQ(answer.out.find("\n  or:  novacaduceus --record FILE\n"), answer.out.find('\n')) << answer.out;
}

TEST(CommandLine, AnswersOnATerminalWithoutTakingItOver) {
  struct OnTerminal {
    const char* arg;
    int status;
    const char* shows;  // the help scrolls: its last lines stand on the screen
  };
  for (const OnTerminal c : {OnTerminal{"--help", 0, "Home page: <"},
                             OnTerminal{"--version", 0, "novacaduceus " NOVA_VERSION},
                             OnTerminal{"--frob", 2, "unrecognized option '--frob'"}}) {
    SCOPED_TRACE(c.arg);
    PtySession session({.args = {c.arg}});
    EXPECT_EQ(session.waitForExit(), c.status);
    const std::string shown = session.screenText();
    EXPECT_NE(shown.find(c.shows), std::string::npos) << shown;
    EXPECT_TRUE(session.modesRestored()) << "the terminal was never put in raw mode";
    EXPECT_TRUE(session.cursor().visible);
  }
}

// What the refusals echo of an argument or of TERM never reaches the terminal as its commands,
// and a long one is cut.
TEST(CommandLine, RefusalsShowHostileTextEscapedAndCut) {
  const std::string hostile = "\x1b]0;pwned\x07\x1b[31mred";
  const std::string escaped = "\\e]0;pwned\\x07\\e[31mred";
  struct Case {
    const char* what;
    std::string err;
    std::string has;
  };
  const std::vector<Case> cases = {
      {"operand", runWithoutTerminal({hostile}).err, "operand '" + escaped + "'"},
      {"option", runWithoutTerminal({"--" + hostile}).err, "option '--" + escaped + "'"},
      {"long operand", runWithoutTerminal({std::string(4000, 'a')}).err, "operand '" + std::string(60, 'a') + "...'"},
      {"TERM", runPlain(Stream::Terminal, Stream::Terminal, {"TERM=" + hostile}).err, "'" + escaped + "' (TERM)"},
      {"long TERM", runPlain(Stream::Terminal, Stream::Terminal, {"TERM=" + std::string(4000, 'x')}).err,
       "'" + std::string(60, 'x') + "...' (TERM)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(c.err.find(c.has), std::string::npos) << c.err;
    EXPECT_EQ(c.err.find_first_of("\x1b\x07"), std::string::npos) << "a control character went out raw";
    EXPECT_LT(c.err.size(), 160u);
    EXPECT_EQ(c.err.find('\n'), c.err.size() - 1) << "one line";
  }
}

}  // namespace
}  // namespace nova::e2e
