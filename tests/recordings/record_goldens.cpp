// Plays the real game in the pseudo-terminal, with --record, to each of its told outcomes and
// its other ends, and keeps each recording with what --check prints for it: the golden
// recordings that CTest replays. The rolls come from the clock, so a mission whose numbers
// cannot lead to the outcome wanted is given up and played again.
//
//   nova_record_goldens DIR [NAME...]    every recording (or the NAMEs) into DIR, at once
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"

namespace {

using namespace nova::e2e;
namespace fs = std::filesystem;

struct Rolls {
  int distance = 0, energy = 0, timeLimit = 0;
};
using Entries = std::vector<std::string>;

// The smallest engines that arrive in time even after breakdowns have added 40 parsecs.
int enginesInTime(const Rolls& r) {
  const int v = (r.distance + 40) / r.timeLimit + 1;
  return v * v - v + 1;
}

// The booster energy that the highest level a gravity label stands for needs.
int boostersFor(const std::string& label) { return label == "High" ? 120 : label == "Medium" ? 88 : 40; }

struct Plan {
  std::string name;
  // The three entries of the distribution for these rolls; nothing gives the mission up.
  std::function<std::optional<Entries>(const Rolls&)> distribution;
  // The two of the landing for the surplus and gravity label; nothing gives it up.
  std::function<std::optional<Entries>(int surplus, const std::string& gravity)> landing;
  std::string outcome;  // a text of the end of the mission that tells it
};

std::optional<Entries> fitting(const Rolls& r, const Entries& e) {
  if (std::stoi(e[0]) + std::stoi(e[1]) + std::stoi(e[2]) > r.energy) return std::nullopt;
  return e;
}

std::optional<Entries> forLanding(const Rolls& r) {
  return fitting(r, {std::to_string(enginesInTime(r)), "120", "120"});
}

const std::vector<Plan> plans = {
    {"destroyed", [](const Rolls& r) { return fitting(r, {std::to_string(enginesInTime(r)), "100", "1"}); }, {},
     "Your ship was destroyed"},
    {"drifting-rescued", [](const Rolls& r) { return fitting(r, {"1", "100", "150"}); }, {},
     "But luckily you get rescued"},
    {"drifting-frozen", [](const Rolls& r) { return fitting(r, {"1", "1", std::to_string(r.energy - 2)}); }, {},
     "found frozen"},
    {"dead-crew", [](const Rolls& r) { return fitting(r, {std::to_string(enginesInTime(r)), "1", "150"}); }, {},
     "you are dead"},
    {"too-late", [](const Rolls& r) { return fitting(r, {"3", "200", "200"}); }, {}, "It was too late"},
    {"crater", forLanding, [](int, const std::string&) { return Entries{"0", "0"}; }, "new crater"},
    {"shooting-star", forLanding,
     [](int surplus, const std::string& gravity) -> std::optional<Entries> {
       const int b = boostersFor(gravity);
       if (surplus < b) return std::nullopt;
       return Entries{std::to_string(b), "0"};
     },
     "wonderful shooting star"},
    {"door-stuck", forLanding,
     [](int surplus, const std::string& gravity) -> std::optional<Entries> {
       const int b = boostersFor(gravity);
       if (surplus - b < b + 1) return std::nullopt;
       return Entries{std::to_string(b), std::to_string(surplus - b)};
     },
     "enough energy to open the door"},
    {"supplies-delivered", forLanding,
     [](int surplus, const std::string& gravity) -> std::optional<Entries> {
       const int b = boostersFor(gravity);
       if (surplus - 2 * b - 1 <= 20) return std::nullopt;
       return Entries{std::to_string(b), std::to_string(b + 1)};
     },
     "The supplies will now help"},
};

int numberAfter(const std::string& screen, const std::string& text) {
  const std::size_t at = screen.find(text);
  if (at == std::string::npos) return -1;
  return std::atoi(screen.c_str() + at + text.size());
}

std::string wordAfter(const std::string& screen, const std::string& text) {
  const std::size_t at = screen.find(text);
  if (at == std::string::npos) return {};
  const std::size_t from = at + text.size();
  return screen.substr(from, screen.find(' ', from) - from);
}

bool fail(const std::string& why, const PtySession& game) {
  std::fprintf(stderr, "record_goldens: %s\n%s", why.c_str(), game.screenText().c_str());
  return false;
}

// Leaves the end-of-mission prompt by Esc and the farewell by a key: status 0.
bool farewell(PtySession& game) {
  game.send(key::esc);
  if (!game.waitForText("Bye Bye!")) return fail("no farewell", game);
  game.send("q");
  return game.waitForExit() == 0;
}

// One attempt at a mission: true when it reached the outcome and ended; false to try again.
bool playMission(PtySession& game, const Plan& plan) {
  if (!reachFirstEntry(game)) return fail("no distribution", game);
  const std::string screen = game.screenText();
  const Rolls rolls{numberAfter(screen, "The planet is"), numberAfter(screen, "You have"),
                    numberAfter(screen, "time limit of")};
  const auto entries = plan.distribution(rolls);
  if (!entries) return false;
  const char* prompts[] = {"To Engines ?", "To Life Support ?", "To Sheilds ?"};
  for (int i = 0; i < 3; ++i) {
    if (!game.waitForText(prompts[i])) return fail("no prompt", game);
    game.send((*entries)[i] + "\r");
  }
  const auto over = [&] {
    const std::string s = game.screenText();
    return s.find("Press any key for another game") != std::string::npos || s.find("boosters?") != std::string::npos;
  };
  if (!game.waitUntil(over, 120s)) return fail("no end of the voyage", game);
  if (game.screenText().find("boosters?") != std::string::npos) {
    const std::string s = game.screenText();
    if (!plan.landing) return false;
    const auto landing = plan.landing(numberAfter(s, "Surplus energy ="), wordAfter(s, "Gravity - "));
    if (!landing) return false;
    game.send((*landing)[0] + "\r");
    if (!game.waitForText("sheild?")) return fail("no heat shield prompt", game);
    game.send((*landing)[1] + "\r");
    if (!game.waitForText("Press any key for another game", 60s)) return fail("no end of the landing", game);
  }
  if (game.screenText().find(plan.outcome) == std::string::npos) return false;
  // Each outcome alone: the late crew alive, the dead crew in time.
  const bool dead = game.screenText().find("you are dead") != std::string::npos;
  const bool late = game.screenText().find("It was too late") != std::string::npos;
  if ((plan.name == "too-late" && dead) || (plan.name == "dead-crew" && late)) return false;
  game.pump(500ms);
  return farewell(game);
}

bool playOther(PtySession& game, const std::string& name) {
  if (!game.waitForText("Press 'S'")) return fail("no title", game);
  game.pump(1s);
  if (name == "quit") {
    game.send(key::esc);
    if (!game.waitForText("Really Quit?")) return fail("no question", game);
    game.pump(700ms);
    game.send("n");  // not yet
    game.pump(700ms);
    game.send(key::esc);
    if (!game.waitForText("Really Quit?")) return fail("no question", game);
    game.send("y");
    return game.waitForExit() == 0;
  }
  // break: Ctrl+C in the middle of an entry, then a key after the message.
  if (!reachFirstEntry(game)) return fail("no distribution", game);
  game.send("12");
  game.pump(400ms);
  game.send(key::ctrlC);
  if (!game.waitForText("Hit any key to return to system")) return fail("no break", game);
  game.pump(800ms);
  game.send("x");
  return game.waitForExit() == 1;
}

int record(const fs::path& dir, const std::string& name) {
  const fs::path recording = dir / (name + ".nvr");
  const Plan* plan = nullptr;
  for (const Plan& p : plans) {
    if (p.name == name) plan = &p;
  }
  if (!plan && name != "quit" && name != "break") {
    std::fprintf(stderr, "record_goldens: no recording called %s\n", name.c_str());
    return 2;
  }
  for (int attempt = 1; attempt <= 60; ++attempt) {
    bool done = false;
    {
      PtySession game({.args = {"--record", recording.string()}});
      done = plan ? playMission(game, *plan) : playOther(game, name);
      if (!done && game.running()) game.signal(SIGTERM);
    }
    if (!done) continue;
    const PlainRun check = runPlain(Stream::Null, Stream::Pipe, {}, 60s, {"--replay", recording.string(), "--check"});
    if (check.status != 0) {
      std::fprintf(stderr, "record_goldens: %s does not replay: %s", name.c_str(), check.err.c_str());
      return 1;
    }
    std::ofstream(dir / (name + ".check"), std::ios::binary) << check.out;
    std::printf("record_goldens: %s: %ju bytes, attempt %d\n", name.c_str(),
                static_cast<std::uintmax_t>(fs::file_size(recording)), attempt);
    std::fflush(stdout);
    return 0;
  }
  std::fprintf(stderr, "record_goldens: %s: not reached in 60 attempts\n", name.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: nova_record_goldens DIR [NAME...]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  std::vector<std::string> names(argv + 2, argv + argc);
  if (names.empty()) {
    for (const Plan& p : plans) names.push_back(p.name);
    names.insert(names.end(), {"quit", "break"});
  }
  // Each in a process of its own, all at once: most of a mission is its waits.
  std::vector<pid_t> children;
  for (const std::string& name : names) {
    const pid_t pid = fork();
    if (pid == 0) _exit(record(dir, name));
    children.push_back(pid);
  }
  int failed = 0;
  for (const pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
