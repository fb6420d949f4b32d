// The browser's game: wires the page's doors (its canvas, clock and Web Audio) into one Console
// and runs the screens. It stands beside main.cpp, above the layers, because it needs the flow
// and the browser's doors, which no layer below may both include.
#include "console/console.h"
#include "flow/screen_flow.h"
#include "platform/web/web_clock.h"
#include "platform/web/web_speaker.h"
#include "platform/web/web_terminal.h"

// The page (web/games.js) starts a game with novaRun and, once it has ended, another on a key.
// One game from the title screen to its end; returns the exit status the terminal's game
// would end with. Suspends whenever the game waits, so the page calls it asynchronously.
extern "C" int novaRun() {
  nova::WebClock clock;
  nova::WebTerminal terminal;
  nova::WebSpeaker speaker;
  nova::Console console(terminal, clock, speaker);
  nova::ScreenFlow flow(console);
  try {
    flow.run();
  } catch (const nova::ProgramExit& exit) {
    return exit.status;
  }
  return 0;  // the flow ends through Console::end, which throws; this is only the way out of the function
}
