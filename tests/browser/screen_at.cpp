// What a replay stopped at each of the instants given shows: the recording replayed on the
// headless console up to the first step recorded after the instant, and the last screen
// presented before it, for the browser test to hold the page's seeks to. Stopped, not sought:
// the replay runs at its pace until the step it would wait for.
//
//   nova_screen_at FILE MILLIS...
//
// [{"millis": n, "text": [25] rows as UTF-8, "colours": [25] rows of a cell's foreground
//   (one hex digit) and background with 8 for blinking (one more) each}, ...]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "console/console.h"
#include "flow/screen_flow.h"
#include "platform/cp437.h"
#include "platform/silent_speaker.h"
#include "replay/player.h"
#include "replay/recording.h"

namespace {

using namespace nova;

struct Reached {};

// Lets every step recorded up to the instant be answered, and stops the game at the next.
class StopAt : public replay::Pace {
 public:
  explicit StopAt(std::int64_t instant) : instant_(instant) {}
  void until(std::int64_t micros) override {
    if (micros > instant_) throw Reached{};
  }

 private:
  std::int64_t instant_;
};

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string screenJson(std::int64_t millis, const Screen& screen) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string text, colours;
  for (int row = 1; row <= Screen::rows; ++row) {
    std::string line, cells;
    for (int col = 1; col <= Screen::cols; ++col) {
      const Cell cell = screen.cell(row, col);
      line += cp437::toUtf8(cell.ch);
      cells += hex[cell.fg & 15];
      cells += hex[(cell.bg & 7) | (cell.blink ? 8 : 0)];
    }
    const char* comma = row < Screen::rows ? ", " : "";
    text += jsonString(line) + comma;
    colours += jsonString(cells) + comma;
  }
  return "{\"millis\": " + std::to_string(millis) + ", \"text\": [" + text + "], \"colours\": [" + colours + "]}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: nova_screen_at FILE MILLIS...\n", stderr);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (const std::string problem = replay::validate(bytes); !problem.empty()) {
    std::fprintf(stderr, "nova_screen_at: %s: %s\n", argv[1], problem.c_str());
    return 2;
  }
  std::cout << "[\n";
  for (int k = 2; k < argc; ++k) {
    const std::int64_t millis = std::strtoll(argv[k], nullptr, 10);
    replay::Player player(bytes);
    StopAt pace(millis * 1000);
    player.setPace(pace);
    replay::ScreenDigest shown;
    replay::ReplayTerminal terminal(player, shown);
    replay::ReplayClock clock(player);
    SilentSpeaker speaker;
    Console console(terminal, clock, speaker);
    ScreenFlow flow(console);
    try {
      flow.run();
    } catch (const Reached&) {
    } catch (const ProgramExit&) {
    } catch (const replay::ReplayStop& stop) {
      if (stop.why == replay::ReplayStop::Why::RecordingEnds) console.show();
    }
    std::cout << screenJson(millis, shown.last()) << (k + 1 < argc ? ",\n" : "\n");
  }
  std::cout << "]\n";
  return 0;
}
