// The title screen: its first step, the credits line's windows as it scrolls, the quit
// question, and the pace of the steps.
#include <gtest/gtest.h>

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

const std::vector<std::string> titleFirstStep{
    R"()",
    R"(                Another release from)",
    R"(                    ________________________________________)",
    R"(                   / ____                    __             \)",
    R"(                  / /_  /    !             !/ /             /)",
    R"(                 /   / / ______ ____   ____. /____ ______  /!)",
    R"(                /  !/ / ! __/ // __ \ / __/ // __// __/ / / .)",
    R"(               /   / /_/./_/ // / / // /_/ // /  / /_/ / /  .)",
    R"(              /   /,__/\__/_//_/ /_/ \__/_//_/   \__/_/ /)",
    R"(              \____.___________________________________/    .)",
    R"(              !        ! \     !         __  __        \)",
    R"(                   .   .  \    .         \ \ \ \        \)",
    R"(              .            \  _.  __  ____\ \ \ \   ____ \  .)",
    R"(         Alias:-       .   !\ \ \/ / / __ \\ \ \ \ / __ \ \)",
    R"(          Quillshadow        \ \  /  \ \___\\ \ \ \\ \___\ \)",
    R"(        & Copperkett!e     .  \ \/    \____  \_\ \_\\____  /)",
    R"(        !   !    !  .          \__________________________/ Productions)",
    R"(        .   .    .  .      .              !            !)",
    R"(        .                     Press 'S' to.Start)",
    R"(            .    .                        .            .)",
    R"([. ]                                                                        [  ])",
    R"( [                                                                            ])",
};

const std::vector<std::string> titleFirstStepColours{
    R"()",
    R"(                fffffff fffffff ffff)",
    R"(                    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb)",
    R"(                   b bbbb                    bb             b)",
    R"(                  b bb  b    c             cb b             b)",
    R"(                 b   b b bbbbbb bbbb   bbbbc bbbbb bbbbbb  bc)",
    R"(                a  ca a c aaa aa aa a a aaa aa aaaa aaa a a c)",
    R"(               a   a aaacaaa aa a a aa aaa aa a  a aaa a a  c)",
    R"(              a   acaaaaaaaaaaaa aaa aaaaaaaaa   aaaaaa a)",
    R"(              aaaaacaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa    c)",
    R"(              c        c b     c         bb  bb        b)",
    R"(                   c   c  b    c         b b b b        b)",
    R"(              c            b  bc  bb  bbbbb b b b   bbbb b  c)",
    R"(         fffffff       c   cb b bb b b bb bb b b b b bb b b)",
    R"(          eeeeeeeeeee        a a  a  a aaaaaa a a aa aaaaa a)",
    R"(        e eeeeeeeeeece     c  a aa    aaaaa  aaa aaaaaaaa  a)",
    R"(        c   c    c  c          aaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbbbbbb)",
    R"(        c   c    c  c      c              c            c)",
    R"(        c                     bbbbb bbb bbcbbbbb)",
    R"(            c    c                        c            c)",
    R"(fe f                                                                        f  f)",
    R"( f                                                                            f)",
};

const std::string esc = keys::character(keys::escape);

TEST(TitleScreen, FirstStepShowsTheFixedElementsAndTheEndOfTheLastSeparator) {
  Headless h;
  MissionState mission;
  auto film = startFilm(h);
  typeAtFrame(h, film, 1, {"s"});
  showTitleScreen(h.console, mission.gravityOrStep);
  const Screen& first = film->frames.at(0);

  EXPECT_TRUE(screenMatches(first, titleFirstStep));
  EXPECT_TRUE(foregroundsMatch(first, titleFirstStepColours));
  // The bracket marks and all three windows on blue; the quit question is not there.
  EXPECT_TRUE(backgroundsMatch(
      first, {
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"()",
                 R"(11110000000000000000000000000000000000000000000000000000000000000000000000001111)",
                 R"(01111111111111111111111111111111111111111111111111111111111111111111111111111110)",
             }));
  EXPECT_EQ(first.border(), 0);
}

// Which characters of the credits line stand in each window after n steps.
struct WindowsCase {
  std::size_t steps;
  std::string leftBox;   // row 21, columns 2-3
  std::string rightBox;  // row 21, columns 78-79
  std::string band;      // row 22 from column 3, trailing blanks left out
};

TEST(TitleScreen, CreditsLineMovesOneCellPerStepThroughItsWindows) {
  const std::vector<WindowsCase> cases{
      {0, ". ", "  ", ""},
      {12, "  ", "  ", ""},
      {13, "  ", " Z", ""},  // enters the right box at column 79
      {14, "  ", "Za", ""},
      {15, "  ", "an", std::string(75, ' ') + "Z"},  // and drops to the band at column 78
      {100, "ll", "ll", "e Productions . . . . . . . . . . Software from the warped minds of Orrin Pe"},
      {400, "we", "or", "lcome . . . . . . . . . . Why not send us an e-mail at 'zandravelle@example."},
      {504, " .", "  ", ""},
      {505, ". ", "  ", ""},  // the whole line has passed and starts over
  };
  Headless h;
  MissionState mission;
  auto film = startFilm(h);
  typeAtFrame(h, film, 506, {"S"});
  ASSERT_EQ(showTitleScreen(h.console, mission.gravityOrStep), ScreenId::Menu);
  for (const WindowsCase& c : cases) {
    SCOPED_TRACE("after " + std::to_string(c.steps) + " steps");
    const Screen& shown = film->frames.at(c.steps);
    EXPECT_EQ(cellsOf(shown, 21, 2, 2), c.leftBox);
    EXPECT_EQ(cellsOf(shown, 21, 78, 2), c.rightBox);
    std::string band = cellsOf(shown, 22, 3, 76);
    band.erase(band.find_last_not_of(' ') + 1);
    EXPECT_EQ(band, c.band);
    EXPECT_EQ(rowOf(shown, 22).front(), ' ');
    EXPECT_EQ(cellsOf(shown, 22, 2, 1), "[");
    EXPECT_EQ(cellsOf(shown, 22, 79, 1), "]");
  }
  // One frame per step, and S taken at the first poll after it arrived.
  EXPECT_EQ(film->frames.size(), 506u);
  EXPECT_EQ(h.clicks(), 0);
}

// The line as it stands in its windows, in the order of its text: the left box, the band,
// the right box.
std::string lineOf(const Screen& screen) {
  return cellsOf(screen, 21, 2, 2) + cellsOf(screen, 22, 3, 76) + cellsOf(screen, 21, 78, 2);
}
bool isQuestionCell(std::size_t index) { return index >= 29 && index <= 48; }  // columns 30-49

// `next` shows the text of `previous` moved on by one character, wherever both can be seen.
::testing::AssertionResult movedOnByOne(const Screen& previous, const Screen& next, bool previousAsked,
                                        bool nextAsked) {
  const std::string before = lineOf(previous), after = lineOf(next);
  for (std::size_t k = 0; k + 1 < before.size(); ++k) {
    if ((nextAsked && isQuestionCell(k)) || (previousAsked && isQuestionCell(k + 1))) continue;
    if (after[k] != before[k + 1]) {
      return ::testing::AssertionFailure() << "\n  before |" << before << "|\n  after  |" << after << "|";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(TitleScreen, QuitQuestionStandsUntilNThenTheLineGoesOnWithoutSkippingOrRepeating) {
  Headless h;
  MissionState mission;
  auto film = startFilm(h);
  // S, s, F1 and a second Esc while the question stands change nothing; N resumes; S ends.
  typeAtFrame(h, film, 100, {esc, "s", "S", extendedKey(keys::scan::f1), esc, "n"});
  typeAtFrame(h, film, 120, {"s"});
  ASSERT_EQ(showTitleScreen(h.console, mission.gravityOrStep), ScreenId::Menu);
  ASSERT_GE(film->frames.size(), 120u);

  const std::string question = " Really Quit? (Y/N) ";
  int questionFrames = 0;
  for (std::size_t i = 0; i < film->frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const Screen& frame = film->frames[i];
    const bool asked = cellsOf(frame, 22, 30, 20) == question;
    if (asked) {
      ++questionFrames;
      // Bright white on red, over the band.
      EXPECT_EQ(foregroundRun(frame, 22, 31, 6), "ffffff");
      EXPECT_EQ(frame.cell(22, 30).bg, 4);
      EXPECT_EQ(frame.cell(22, 49).bg, 4);
    } else {
      EXPECT_EQ(frame.cell(22, 30).bg, 1);
    }
    if (i == 0) continue;
    const Screen& previous = film->frames[i - 1];
    const bool previousAsked = cellsOf(previous, 22, 30, 20) == question;
    if (asked && previousAsked) {
      // While the question stands, the line stands still.
      EXPECT_EQ(lineOf(frame), lineOf(previous));
    } else {
      EXPECT_TRUE(movedOnByOne(previous, frame, previousAsked, asked));
    }
  }
  // The keys that were waiting are read without a pause: the question is shown once, waiting
  // out the step after N before the band covers it again.
  EXPECT_EQ(questionFrames, 1);
  EXPECT_EQ(h.clicks(), 0);
}

TEST(TitleScreen, KeysTypedAtTheQuestionAreTakenWithoutAPauseAndNResumesWithinAStep) {
  Headless h;
  MissionState mission;
  const std::string question = " Really Quit? (Y/N) ";
  double askedAt = -1, goneAt = -1;
  h.terminal.onPresent([&](const Screen& screen, CursorShape) {
    const bool asked = cellsOf(screen, 22, 30, 20) == question;
    if (asked && askedAt < 0) askedAt = h.clock.elapsedSeconds();
    if (!asked && askedAt >= 0 && goneAt < 0) goneAt = h.clock.elapsedSeconds();
  });
  const double burstAt = 3.0;
  h.terminal.typeAt(1.0, {esc});
  h.terminal.typeAt(burstAt, keysOf("xzabcdn"));
  h.terminal.typeAt(6.0, {"s"});
  ASSERT_EQ(showTitleScreen(h.console, mission.gravityOrStep), ScreenId::Menu);
  EXPECT_GE(askedAt, 1.0);
  EXPECT_LT(askedAt, 1.2);
  EXPECT_GE(goneAt, burstAt);
  EXPECT_LE(goneAt - burstAt, 0.13) << "the credits go on one step after the burst, not a pause per key";
}

TEST(TitleScreen, YesAtTheQuestionLeavesACleanedScreenInWhiteOnBlack) {
  for (const std::string yes : {"y", "Y"}) {
    Headless h;
    MissionState mission;
    h.terminal.type({"x", esc, "q", yes});
    EXPECT_EQ(showTitleScreen(h.console, mission.gravityOrStep), ScreenId::ProgramEnd);
    EXPECT_TRUE(screenMatches(h.console.screen(), {}));
    EXPECT_EQ(h.console.screen().foreground(), 15);
    EXPECT_EQ(h.console.screen().background(), 0);
    EXPECT_EQ(h.console.screen().border(), 0);
    EXPECT_EQ(h.console.screen().cell(22, 40).bg, 0);
    EXPECT_EQ(h.clicks(), 0);
  }
}

// The step mark is the clock reading each step's wait starts from, kept where the menu's
// pulse step lives.
TEST(TitleScreen, StepMarkIsTheClockReadingAtTheStartOfTheLastWait) {
  Headless h;  // 12:00:00.00
  MissionState mission;
  auto film = startFilm(h);
  typeAtFrame(h, film, 3, {"s"});
  showTitleScreen(h.console, mission.gravityOrStep);
  // Steps start at 43200.00, .13 and .26: the first reading at least 0.125 s on.
  EXPECT_EQ(mission.gravityOrStep, 43200.26f);
}

TEST(TitleScreen, StepsKeepTheirPaceAcrossMidnight) {
  Headless h(86399LL * 1000000);  // 23:59:59
  MissionState mission;
  std::vector<double> stepTimes;
  std::uint64_t lastVersion = ~std::uint64_t{0};
  h.terminal.onPresent([&](const Screen& screen, CursorShape) {
    if (screen.version() != lastVersion) {
      lastVersion = screen.version();
      stepTimes.push_back(h.clock.elapsedSeconds());
    }
  });
  h.terminal.typeWhen([&](const Screen&) { return stepTimes.size() >= 20; }, {"s"});
  showTitleScreen(h.console, mission.gravityOrStep);
  ASSERT_EQ(stepTimes.size(), 20u);
  for (std::size_t i = 1; i < stepTimes.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_GE(stepTimes[i] - stepTimes[i - 1], 0.12);
    EXPECT_LE(stepTimes[i] - stepTimes[i - 1], 0.14);
  }
  EXPECT_GT(stepTimes.back(), 1.5);  // well past midnight
}

// Each step of the credits line sleeps once, at any hour: the reading after the sleep is one
// that ends the step.
TEST(TitleScreen, EachStepWakesOnceAtEveryHour) {
  const std::int64_t hour = 3600LL * 1000000;
  for (const std::int64_t start : {hour + 3'500, 10 * hour + 4'300, 20 * hour + 6'100, 24 * hour - 2'997'300}) {
    SCOPED_TRACE(std::to_string(start) + " us of the day");
    Headless h(start);
    MissionState mission;
    int steps = 0;
    h.terminal.onPresent([&](const Screen&, CursorShape) { ++steps; });
    h.terminal.typeWhen([&](const Screen&) { return steps >= 40; }, {"s"});
    ASSERT_EQ(showTitleScreen(h.console, mission.gravityOrStep), ScreenId::Menu);
    EXPECT_EQ(steps, 40);
    EXPECT_EQ(h.terminal.sleeps(), steps) << "one sleep a step";
  }
}

}  // namespace
}  // namespace nova::test
