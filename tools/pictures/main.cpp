// Pictures of the game made by the game itself: the screens are played as a player would play
// them, on the headless console with its virtual clock and scripted keys, and the screen model
// is written out as SVG at the presents worth showing. Also the desktop icon (icon.h): ICON_DIR
// gets novacaduceus.svg and <size>/novacaduceus.png for every size a desktop asks for.
//
//   nova_screenshots DOCS_DIR ICON_DIR           writes the pictures and the icon
//   nova_screenshots --check DOCS_DIR ICON_DIR   says which checked-in picture differs from now
//   nova_screenshots --search                    finds start times for the two runs below
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "flow/screen_flow.h"
#include "pictures/destruction_frames.h"
#include "pictures/picture.h"
#include "pictures/pictures.h"
#include "support/headless.h"
#include "tools/pictures/icon.h"
#include "tools/pictures/png_file.h"
#include "tools/pictures/screen_svg.h"

namespace {

using namespace nova;
using nova::test::entry;
using nova::test::Headless;

constexpr std::int64_t microsPerSecond = 1000000;

// One mission played from the title: how long each of the first two screens runs before its
// key, what is typed, and the time of day the run starts at, which seeds every random draw.
struct Run {
  std::int64_t startMicrosOfDay;
  double titleSeconds;
  double menuSeconds;
  std::string engines, lifeSupport, shields, boosters, heatShield;
  ScreenId outcome;  // the stage the mission must pass through for its pictures
};

// The landing run: fifteen seconds of credits, a second and a half of the pulsing menu, a
// voyage with events that arrives in time, and a ship that lands with the door open.
constexpr std::int64_t landingStart = 9LL * 3600 * microsPerSecond + 11 * microsPerSecond;
// The destruction run: weak shields, so the first asteroid storm breaks them.
constexpr std::int64_t destructionStart = 21LL * 3600 * microsPerSecond + 3 * microsPerSecond;

Run landingRun(std::int64_t start) {
  return {start, 15.0, 1.5, "200", "150", "150", "60", "61", ScreenId::Landed};
}
Run destructionRun(std::int64_t start) {
  return {start, 1.0, 0.5, "200", "150", "10", "0", "0", ScreenId::Destruction};
}

bool showsText(const Screen& screen, std::string_view text) {
  for (int row = 1; row <= Screen::rows; ++row) {
    if (screen.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The destruction's middle frame, the fifth of nine, stands whole on the screen.
bool showsMiddleFrame(const Screen& screen) {
  const DestructionFrame& middle = destructionFrames[4];
  for (std::size_t i = 0; i < middle.size(); ++i) {
    if (screen.rowText(5 + static_cast<int>(i)).substr(8, middle[i].size()) != middle[i]) return false;
  }
  return true;
}

// A picture: which present shows it, and whether the first or the last such present is kept.
struct Shot {
  std::string file;
  std::function<bool(const Screen&)> shows;
  bool keepLast;
  std::optional<Screen> screen;
};

std::vector<Shot> landingShots() {
  return {
      {"title.svg",
       [](const Screen& s) { return s.rowText(19).find("Press 'S' to") != std::string::npos; },
       true,
       {}},
      {"menu.svg", [](const Screen& s) { return showsText(s, "Instructions (Y/N) ?"); }, true, {}},
      {"distribution.svg", [](const Screen& s) { return showsText(s, "You have an E.T.A of"); }, false, {}},
      // The last present of the voyage shows every turn's event.
      {"voyage.svg", [](const Screen& s) { return showsText(s, "In-flight problems"); }, true, {}},
      {"landing.svg", [](const Screen& s) { return showsText(s, "Landed successfully"); }, true, {}},
  };
}

std::vector<Shot> destructionShots() { return {{"destruction.svg", showsMiddleFrame, false, {}}}; }

struct Played {
  std::vector<ScreenId> path;
  bool ok = false;  // every picture taken, and the mission went where the run wants it
};

Played play(const Run& run, std::vector<Shot>& shots) {
  Headless h(run.startMicrosOfDay);
  h.terminal.setDeadline(600);
  h.terminal.typeAt(run.titleSeconds, {"s"});
  h.terminal.typeAt(run.titleSeconds + run.menuSeconds, {"n"});
  h.terminal.typeWhenShown("To Engines ?", entry(run.engines));
  h.terminal.typeWhenShown("To Life Support ?", entry(run.lifeSupport));
  h.terminal.typeWhenShown("To Sheilds ?", entry(run.shields));
  h.terminal.typeWhenShown("boosters?", entry(run.boosters));
  h.terminal.typeWhenShown("sheild?", entry(run.heatShield));
  h.terminal.typeWhenShown("Press any key for another game", {"x"});
  h.terminal.onPresent([&shots](const Screen& screen, CursorShape) {
    for (Shot& shot : shots) {
      if ((shot.keepLast || !shot.screen) && shot.shows(screen)) shot.screen = screen;
    }
  });

  ScreenFlow flow(h.console);
  Played played;
  h.runToExit([&] {
    ScreenId id = ScreenId::Title;
    while (played.path.size() < 30 && id != ScreenId::ProgramEnd) {
      played.path.push_back(id);
      id = flow.step(id);
      if (played.path.back() == ScreenId::MissionEnd) break;
    }
  });
  played.ok = std::find(played.path.begin(), played.path.end(), run.outcome) != played.path.end();
  for (const Shot& shot : shots) played.ok = played.ok && shot.screen.has_value();
  return played;
}

// The voyage of the landing run must show events, or its picture tells nothing.
bool voyageHasEvents(const std::vector<Shot>& shots) {
  for (const Shot& shot : shots) {
    // Event lines start on row 7, each with its dash.
    if (shot.file == "voyage.svg" && shot.screen) {
      return shot.screen->rowText(7).find('-') != std::string::npos;
    }
  }
  return true;
}

std::string pathText(const std::vector<ScreenId>& path) {
  std::string text;
  for (ScreenId id : path) text += (text.empty() ? "" : " > ") + std::string(screenName(id));
  return text;
}

// A picture to write or compare: SVG text, or the pixels of a PNG file.
struct PictureFile {
  std::filesystem::path file;
  std::string svg;
  std::optional<pictures::Bitmap> png;
};

// Every picture, or nothing with a message when a run no longer goes where it should.
std::optional<std::vector<PictureFile>> makePictures(const std::filesystem::path& docs,
                                                     const std::filesystem::path& iconDir) {
  std::vector<PictureFile> pictures;
  for (const Run& run : {landingRun(landingStart), destructionRun(destructionStart)}) {
    auto shots = run.outcome == ScreenId::Landed ? landingShots() : destructionShots();
    const Played played = play(run, shots);
    if (!played.ok || !voyageHasEvents(shots)) {
      std::fprintf(stderr,
                   "nova_screenshots: the run from %lld s after midnight no longer shows what its pictures "
                   "need (path: %s); find new start times with nova_screenshots --search\n",
                   static_cast<long long>(run.startMicrosOfDay / microsPerSecond),
                   pathText(played.path).c_str());
      return std::nullopt;
    }
    for (const Shot& shot : shots) {
      pictures.push_back({docs / shot.file, pictures::screenSvg(*shot.screen, shot.screen->border()), {}});
    }
  }
  pictures.push_back({iconDir / "novacaduceus.svg", pictures::iconSvg(), {}});
  pictures.push_back({docs / "icon-sizes.png", {}, pictures::iconSheet(6)});
  for (const int size : pictures::iconSizes) {
    pictures.push_back({iconDir / std::to_string(size) / "novacaduceus.png", {}, pictures::iconBitmap(size)});
  }
  return pictures;
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int write(const std::vector<PictureFile>& pictures) {
  for (const PictureFile& picture : pictures) {
    std::filesystem::create_directories(picture.file.parent_path());
    bool written = false;
    if (picture.png) {
      written = pictures::writePng(picture.file, *picture.png);
    } else {
      std::ofstream out(picture.file, std::ios::binary);
      out << picture.svg;
      written = static_cast<bool>(out.flush());
    }
    if (!written) {
      std::fprintf(stderr, "nova_screenshots: cannot write %s\n", picture.file.c_str());
      return 1;
    }
    std::printf("%s (%ju bytes)\n", picture.file.c_str(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(picture.file)));
  }
  return 0;
}

int check(const std::vector<PictureFile>& pictures) {
  int drifted = 0;
  for (const PictureFile& picture : pictures) {
    if (picture.png ? pictures::readPng(picture.file) == picture.png : readFile(picture.file) == picture.svg)
      continue;
    std::fprintf(stderr, "%s differs from what the game shows now\n", picture.file.c_str());
    ++drifted;
  }
  if (drifted > 0) std::fprintf(stderr, "Renew the pictures with: make pictures\n");
  return drifted > 0 ? 1 : 0;
}

// Start times, a second apart from each run's own, until one gives every picture.
int search() {
  for (const bool landing : {true, false}) {
    const char* name = landing ? "landing" : "destruction";
    bool found = false;
    for (int step = 0; step < 600 && !found; ++step) {
      const std::int64_t start = (landing ? landingStart : destructionStart) + step * microsPerSecond;
      const Run run = landing ? landingRun(start) : destructionRun(start);
      auto shots = landing ? landingShots() : destructionShots();
      const Played played = play(run, shots);
      found = played.ok && voyageHasEvents(shots);
      if (found) {
        std::printf("%s run: start %lld s after midnight: %s\n", name,
                    static_cast<long long>(start / microsPerSecond), pathText(played.path).c_str());
      }
    }
    if (!found) std::printf("%s run: none in the ten minutes after its current start\n", name);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--search") return search();
  const bool checking = args.size() == 3 && args[0] == "--check";
  if (!(args.size() == 2 || checking)) {
    std::fprintf(stderr,
                 "usage: nova_screenshots [--check] DOCS_DIR ICON_DIR\n"
                 "       nova_screenshots --search\n");
    return 2;
  }
  const auto pictures = makePictures(args[args.size() - 2], args[args.size() - 1]);
  if (!pictures) return 1;
  return checking ? check(*pictures) : write(*pictures);
}
