// The mission menu with its pulsing question, and the instructions page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/keys.h"
#include "flow/film.h"
#include "flow/screens.h"
#include "mission/mission_state.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova::test {
namespace {

// Plays the mission menu and the instructions page on a headless console and holds what they show
// against expected text and colours. The menu tests film each changed screen, and keys timed by
// the film's frame count end the menu once enough steps are kept, so a given step of the pulse can
// be looked up by index. The menu takes its pulse position from a float in MissionState that other
// screens also write, so the tests set it directly or let the title screen leave its own value
// there. The instructions test copies the page while it waits for its key.
const std::vector<std::string> menuScreen{
    R"()",
    R"(                              Novacaduceus v1.2)",
    R"(                              ~~~~~~~~~~~~~~~~~)",
    R"()",
    R"(                             Instructions (Y/N) ?)",
    R"()",
    R"(                              __     __     __)",
    R"(                           ___)(_____)(_____)(___)",
    R"(    Ready to take off!    /   ^^     ^^     ^^   \)",
    R"(                         / __    __      __    __ \)",
    R"(                        / /  \  /  \ __ /  \  /  \ \)",
    R"(                       (  \__/  \__/|  |\__/  \__/  ))",
    R"(                       (  =--=  =--=|  |=--=  =--=  ))",
    R"(                        \    __     |__|     __    /)",
    R"(                         \__/ /______________\ \__/)",
    R"(                          _/_/                \_\_)",
    R"(                         (___)                (___))",
    R"(                  ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~)",
    R"(                             Press <ESC> to Quit)",
    R"(                               Making <C>ash)",
    R"(                              <S>hareware Info)",
};

// One hex digit per character of menuScreen, blank where the text is blank, so the two tables must
// be edited together. The closing parenthesis just before each end quote belongs to the raw
// string: row 12 of the ship ends in one ")" on screen, matched by the last e here.
const std::vector<std::string> menuColours{
    R"()",
    R"(                              ffffffffffff ffff)",
    R"(                              bbbbbbbbbbbbbbbbb)",
    R"()",
    R"(                             ffffffffffff fffff f)",
    R"()",
    R"(                              ee     ee     ee)",
    R"(                           eeeeeeeeeeeeeeeeeeeeee)",
    R"(    aaaaa aa aaaa aaaa    e   ee     ee     ee   e)",
    R"(                         e ee    ee      ee    ee e)",
    R"(                        e e  e  e  e ee e  e  e  e e)",
    R"(                       e  eeee  eeeee  eeeee  eeee  e)",
    R"(                       e  eeee  eeeee  eeeee  eeee  e)",
    R"(                        e    ee     eeee     ee    e)",
    R"(                         eeee eeeeeeeeeeeeeeee eeee)",
    R"(                          eeee                eeee)",
    R"(                         eeeee                eeeee)",
    R"(                  6666666666666666666666666666666666666666)",
    R"(                             fffff fffff ff ffff)",
    R"(                               ffffff ffffff)",
    R"(                              fffffffffff ffff)",
};

const std::string esc = keys::character(keys::escape);

const std::vector<std::string> instructionsScreen{
    R"()",
    R"(                                 Novacaduceus)",
    R"(                                 ~~~~~~~~~~~~)",
    R"()",
    R"(      You are about to embark on a mission to a distant planet in urgent)",
    R"(  need of medical supplies. First, You must get your ship ready for the)",
    R"(  trip by allocating some of the ships energy to the engines, shields and)",
    R"(  life support. You are then put to sleep for the main part of the trip,)",
    R"(  after which you will get a report of the events on the way. You must)",
    R"(  then land on the planet!)",
    R"()",
    R"(  Will you survive the trip?, or be destroyed in an asteroid storm?)",
    R"()",
    R"(  Will you land ok? or will you make a new crater or shooting star?)",
    R"()",
    R"(  Only one way to find out...   Play the game....)",
    R"()",
    R"(                            Press any key to play)",
};

TEST(MissionMenu, ShowsTheShipOnTheGroundAndTheChoices) {
  Headless h;
  MissionState mission;
  mission.gravityOrStep = 1;
  auto film = startFilm(h);
  // N is held back until one frame is filmed; the first frame is the one compared below.
  typeAtFrame(h, film, 1, {"n"});
  showMissionMenu(h.console, mission.gravityOrStep);
  const Screen& menu = film->frames.at(0);
  EXPECT_TRUE(screenMatches(menu, menuScreen));
  EXPECT_TRUE(foregroundsMatch(menu, menuColours));
  EXPECT_EQ(menu.border(), 3);
}

// The colour the prompt shows on each step, as hex digits, from what the shared storage
// holds when the menu is entered.
struct PulseCase {
  // Only labels a failure through SCOPED_TRACE.
  const char* entry;
  // Goes into gravityOrStep before the menu is entered.
  float pulseStep;
  // One digit per filmed frame; its length also sets how many frames pass before N is typed.
  std::string colours;
};

TEST(MissionMenu, PromptPulsesFromWhateverTheSharedStepHoldsOnEntry) {
  // The first step is bright (f) whatever the entry value. After it, levels 1 to 6 join the
  // six-step cycle f f 7 8 8 7 at successive places: level 3 goes on with 887ff7, level 5 with
  // 7ff788. Levels 7 and 15 and the large clock reading run like level 6. The fractional 3.25
  // stays bright for five steps before it first dims.
  const std::vector<PulseCase> cases{
      {"the title's clock reading", 43200.13f, "fff7887ff7887"},
      {"a clock reading just after midnight", 3.25f, "fffff7887ff78"},
      {"gravity level 1", 1, "ff7887ff7887f"},
      {"gravity level 2", 2, "f7887ff7887ff"},
      {"gravity level 3", 3, "f887ff7887ff7"},
      {"gravity level 4", 4, "f87ff7887ff78"},
      {"gravity level 5", 5, "f7ff7887ff788"},
      {"gravity level 6", 6, "fff7887ff7887"},
      {"gravity level 7", 7, "fff7887ff7887"},
      {"gravity level 15", 15, "fff7887ff7887"},
  };
  for (const PulseCase& c : cases) {
    SCOPED_TRACE(c.entry);
    Headless h;
    MissionState mission;
    mission.gravityOrStep = c.pulseStep;
    auto film = startFilm(h);
    // With 13 digits, N comes once 13 frames are kept, so frames.at(12) exists. Repeated digits
    // still count as separate frames, because the film compares screen versions, not colours.
    typeAtFrame(h, film, c.colours.size(), {"n"});
    ASSERT_EQ(showMissionMenu(h.console, mission.gravityOrStep), ScreenId::Distribution);
    std::string shown;
    for (std::size_t i = 0; i < c.colours.size(); ++i) {
      const Screen& frame = film->frames.at(i);
      EXPECT_EQ(rowOf(frame, 5), std::string(29, ' ') + "Instructions (Y/N) ?");
      shown += foregroundRun(frame, 5, 30, 1);
    }
    EXPECT_EQ(shown, c.colours);
  }
}

// Both screens get the same mission.gravityOrStep by reference, which is how the title's last
// value reaches the menu.
TEST(MissionMenu, AfterTheTitleThePulseStartsFromTheTitlesLastStepMark) {
  Headless h;
  MissionState mission;
  h.terminal.type({"s"});
  ASSERT_EQ(showTitleScreen(h.console, mission.gravityOrStep), ScreenId::Menu);
  // Filming starts after the title has returned, so frame 0 is the menu's first and no title
  // frames count towards the eight.
  auto film = startFilm(h);
  typeAtFrame(h, film, 8, {"n"});
  showMissionMenu(h.console, mission.gravityOrStep);
  std::string shown;
  for (std::size_t i = 0; i < 8; ++i) shown += foregroundRun(film->frames.at(i), 5, 30, 1);
  // The same start as the table's clock reading case, "fff7887ff7887", cut to eight steps.
  EXPECT_EQ(shown, "fff7887f");
}

TEST(MissionMenu, OnlyThePromptIsRedrawnWhileItPulses) {
  Headless h;
  MissionState mission;
  auto film = startFilm(h);
  // Twelve frames take the prompt through bright and dim steps alike before N ends the menu.
  typeAtFrame(h, film, 12, {"n"});
  showMissionMenu(h.console, mission.gravityOrStep);
  const Screen& first = film->frames.at(0);
  for (std::size_t i = 1; i < 12; ++i) {
    const Screen& frame = film->frames.at(i);
    for (int row = 1; row <= Screen::rows; ++row) {
      for (int col = 1; col <= Screen::cols; ++col) {
        // The prompt's 20 characters fill columns 30 to 49; every other cell must equal the first
        // frame's.
        if (row == 5 && col >= 30 && col <= 49) continue;
        ASSERT_EQ(frame.cell(row, col), first.cell(row, col))
            << "frame " << i << " row " << row << " col " << col;
      }
    }
  }
}

TEST(MissionMenu, KeysTypedAheadAreReadOnePerStepAndEachClicks) {
  Headless h;
  MissionState mission;
  auto film = startFilm(h);
  // The x, F1 and Enter choose nothing, so the menu goes on to Y, which comes before N and decides
  // the result.
  h.terminal.type({"x", extendedKey(keys::scan::f1), "\r", "y", "n"});
  EXPECT_EQ(showMissionMenu(h.console, mission.gravityOrStep), ScreenId::Instructions);
  // x, F1, Enter and Y click once each, F1 too although it is an extended key; the unread N adds
  // none.
  EXPECT_EQ(h.clicks(), 4);
  EXPECT_EQ(film->frames.size(), 4u);  // one step for each key up to Y
  // The N behind the Y is still waiting: the instructions page takes it at once.
  EXPECT_EQ(h.console.pollKey(), "n");
}

TEST(Instructions, ShowsThePageBelowTheMissionHeader) {
  Headless h;
  h.console.setColor(8, 0, 3);  // what the menu leaves
  // The x waits for the prompt, the page's last line, so the page is complete before the wait
  // ends.
  h.terminal.typeWhenShown("Press any key to play", {"x"});
  Screen page;
  // Fills page with the screen for the checks below and adds no keys, since the x above already
  // ends the wait.
  h.terminal.typeOnceShown(page, {});
  EXPECT_EQ(showInstructions(h.console), ScreenId::Distribution);
  EXPECT_TRUE(screenMatches(page, instructionsScreen));
  // Every character of a row in one colour: title, tildes, the text in yellow, green and
  // light red, the prompt in light cyan.
  const std::vector<std::pair<int, char>> rowColours{
      {2, 'f'}, {3, 'b'},  {5, 'e'},  {6, 'e'},  {7, 'e'},  {8, 'e'},
      {9, 'e'}, {10, 'e'}, {12, 'a'}, {14, 'a'}, {16, 'c'}, {18, 'b'},
  };
  for (const auto& [row, colour] : rowColours) {
    std::string run = foregroundRun(page, row, 1, 80);
    run.erase(std::remove(run.begin(), run.end(), ' '), run.end());
    // The expected string takes its length from the run, so this checks only that the row has a
    // single colour: row 2 must give twelve f's for "Novacaduceus". That the text is there at all
    // is held by screenMatches above.
    EXPECT_EQ(run, std::string(run.size(), colour)) << "row " << row;
  }
  // The same 3 was set before the page was shown, so this fails if the page switches to another
  // border.
  EXPECT_EQ(page.border(), 3);
}

}  // namespace
}  // namespace nova::test
