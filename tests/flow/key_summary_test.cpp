// The keys as `novacaduceus --help` sums them up (flow/key_summary.h), held against the
// screens: every clause of the summary is a row below, played through the dispatcher's steps
// on the headless console, and every row is a clause of the summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "flow/key_summary.h"
#include "flow/screen_flow.h"
#include "support/headless.h"
#include "support/screen_id_print.h"

namespace nova::test {
namespace {

using S = ScreenId;

const std::string esc = keys::character(keys::escape);
const std::string ctrlC = keys::character(keys::ctrlC);
const std::string backspace = keys::character(keys::backspace);
const std::string enter = keys::character(keys::enter);
const std::string left = extendedKey(keys::scan::left), right = extendedKey(keys::scan::right);
const std::string home = extendedKey(keys::scan::home), end = extendedKey(keys::scan::end);
const std::string ins = extendedKey(keys::scan::insert), del = extendedKey(keys::scan::del);

// (label, clause) for every clause of the summary; a line with a blank label goes on the one above.
std::set<std::pair<std::string, std::string>> summaryClauses() {
  constexpr std::size_t labelWidth = 16;
  std::vector<std::pair<std::string, std::string>> labelled;  // each label with all its text
  std::istringstream lines(keySummary);
  for (std::string line; std::getline(lines, line);) {
    std::string name = line.substr(0, labelWidth);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    // Two blanks at least between a label and its text (help2man's items).
    EXPECT_EQ(line.substr(labelWidth - 2, 2), "  ") << line;
    const std::string text = line.substr(labelWidth);
    if (name.empty() && !labelled.empty()) {
      labelled.back().second += " " + text;
    } else {
      labelled.emplace_back(name, text);
    }
  }
  std::set<std::pair<std::string, std::string>> clauses;
  for (const auto& [label, text] : labelled) {
    for (std::size_t from = 0; from <= text.size();) {
      const std::size_t to = std::min(text.find("; ", from), text.size());
      clauses.emplace(label, text.substr(from, to - from));
      from = to + 2;
    }
  }
  return clauses;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

struct Energy {
  float engines, lifeSupport, shields;
};

struct Claim {
  const char* label;
  const char* clause;
  ScreenId from;
  std::vector<std::string> keys;  // all typed ahead
  std::vector<ScreenId> path;     // what each step in turn returns
  int status = -1;                // the program's exit status; -1: still running
  std::optional<Energy> energy = {};  // the amounts the distribution took
  std::vector<std::string> later = {};  // typed five seconds in
};

const std::vector<Claim>& claims() {
  static const std::vector<Claim> table{
      {"title", "S starts", S::Title, {"S"}, {S::Menu}},
      // N at the quit question goes back, so S starts again; Y quits.
      {"title", "Esc asks to quit, then Y quits and N goes back", S::Title, {esc, "n", "s"}, {S::Menu}},
      {"title", "Esc asks to quit, then Y quits and N goes back", S::Title, {esc, "Y"}, {S::ProgramEnd}},
      {"menu", "Y the instructions", S::Menu, {"y"}, {S::Instructions}},
      {"menu", "N a mission", S::Menu, {"n"}, {S::Distribution}},
      {"menu", "C and S the notices", S::Menu, {"c", " ", "s"}, {S::CashNotice, S::Menu, S::ShareNotice}},
      {"menu", "Esc the farewell", S::Menu, {esc}, {S::Farewell}},
      {"instructions", "any key a mission", S::Instructions, {"x"}, {S::Distribution}},
      {"instructions", "Esc the farewell", S::Instructions, {esc}, {S::Farewell}},
      {"notice (S)", "any key the menu", S::ShareNotice, {"x"}, {S::Menu}},
      {"notice (S)", "Esc the farewell", S::ShareNotice, {esc}, {S::Farewell}},
      {"notice (C)", "Space the menu", S::CashNotice, {" "}, {S::Menu}},
      {"notice (C)", "other keys stay", S::CashNotice, {"x", "y", enter, extendedKey(keys::scan::f1), " "}, {S::Menu}},
      {"notice (C)", "Esc the farewell", S::CashNotice, {esc}, {S::Farewell}},
      {"entries", "digits . - E, then Enter", S::Distribution, joined({entry("1E1"), entry("1.5"), entry("15E-1")}),
       {S::InFlight}, -1, Energy{10, 1.5f, 1.5f}},
      // "913" becomes "123": Home, Del "13", Right, Ins, 2 "123", End, 9 "1239", Backspace,
      // Left, Del "12", 3 "123".
      {"entries", "Left Right Home End Ins Del Backspace edit", S::Distribution,
       joined({{"9", "1", "3", home, del, right, ins, "2", end, "9", backspace, left, del, "3", enter},
               entry("1"), entry("1")}),
       {S::InFlight}, -1, Energy{123, 1, 1}},
      {"entries", "Esc clears", S::Distribution, joined({keysOf("99999999"), {esc}, entry("4"), entry("1"), entry("1")}),
       {S::InFlight}, -1, Energy{4, 1, 1}},
      // The error procedure: "*Break*", keys typed ahead dropped, then a key ends the program.
      {"entries", "Ctrl+C ends the game", S::Distribution, {"5", ctrlC, "q"}, {}, 1, {}, {"k"}},
      {"mission end", "any key the menu", S::MissionEnd, {"x"}, {S::Menu}},
      {"mission end", "Esc the farewell", S::MissionEnd, {esc}, {S::Farewell}},
      {"farewell", "any key ends the game", S::Farewell, {"x"}, {S::ProgramEnd}},
  };
  return table;
}

TEST(KeySummary, EveryClauseIsAClaimBelowAndEveryClaimAClause) {
  std::set<std::pair<std::string, std::string>> held;
  for (const Claim& c : claims()) held.emplace(c.label, c.clause);
  EXPECT_EQ(summaryClauses(), held);
}

TEST(KeySummary, TheScreensDoWhatItSays) {
  for (const Claim& c : claims()) {
    SCOPED_TRACE(std::string(c.label) + ": " + c.clause);
    Headless h;
    ScreenFlow flow(h.console);
    h.terminal.setDeadline(60);  // a screen still waiting fails the claim instead of hanging
    h.terminal.type(c.keys);
    if (!c.later.empty()) h.terminal.typeAt(5, c.later);
    ScreenId id = c.from;
    std::vector<ScreenId> path;
    const int status = h.runToExit([&] {
      for (std::size_t i = 0; i < c.path.size(); ++i) path.push_back(id = flow.step(id));
      if (c.status != -1) flow.step(id);  // the step that ends the program
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(h.console.pollKey(), "") << "every key typed was taken";
    if (c.energy) {
      EXPECT_EQ(flow.mission().engines, c.energy->engines);
      EXPECT_EQ(flow.mission().lifeSupport, c.energy->lifeSupport);
      EXPECT_EQ(flow.mission().shields, c.energy->shields);
    }
  }
}

}  // namespace
}  // namespace nova::test
