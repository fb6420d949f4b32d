// The recording reader and the replay, on any bytes: a file read as a recording either is one,
// or gets one line saying what is wrong; one that is replays through the whole game on the
// headless doors to its end, to the end of its steps, or to the first step the game does not
// ask for. Never a crash, a sanitizer report, a hang or unbounded memory.
//
// Input: the first byte picks the form. Even: the rest is the steps of a recording after a valid
// header (so that the fuzzer spends its time on steps); odd: the rest is the whole file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "flow/screen_flow.h"
#include "fuzz/fuzz_support.h"
#include "replay/player.h"
#include "replay/recording.h"

namespace {

class SilentSpeaker : public nova::Speaker {
 public:
  void play(int, std::int64_t, std::int64_t) override {}
  void stop() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string bytes;
  if (data[0] % 2 == 0) bytes = (data[0] % 4 == 0 ? "novacaduceus-recording 1\n" : "novacaduceus-recording 2\n") + std::string("game fuzz\nwindow 80x25\nclock 1000\n\n");
  bytes += rest;

  const std::string problem = nova::replay::validate(bytes);
  if (!problem.empty()) {
    FUZZ_CHECK(problem.find('\n') == std::string::npos, "a problem of more than one line: " + problem);
    return 0;
  }
  nova::replay::Player player(bytes);
  nova::replay::ScreenDigest digest;
  nova::replay::ReplayTerminal terminal(player, digest);
  nova::replay::ReplayClock clock(player);
  SilentSpeaker speaker;
  nova::Console console(terminal, clock, speaker);
  nova::ScreenFlow flow(console);
  try {
    try {
      flow.run();
    } catch (const nova::ProgramExit& exit) {
      player.finish(exit.status);
    }
  } catch (const nova::replay::ReplayStop& stop) {
    FUZZ_CHECK(stop.message.find('\n') == std::string::npos, "a stop of more than one line: " + stop.message);
  }
  return 0;
}
