// The speaker on SDL's own drivers: "disk" writes what would be heard to a raw file.
#ifdef NOVA_HAVE_SDL

#include "platform/sdl_speaker.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "game/key_click.h"
#include "platform/scoped_env.h"
#include "platform/silent_speaker.h"
#include "platform/speaker_choice.h"
#include "support/headless.h"

// alsa-lib keeps the stream it prints its errors to until the process ends; in the sanitizer
// build that would fail the whole binary.
extern "C" const char* __lsan_default_suppressions() { return "leak:libasound.so\n"; }

namespace nova {
namespace {

using test::ScopedEnv;

std::int64_t monotonicMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void sleepMicros(std::int64_t micros) {
  const timespec span{static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
  nanosleep(&span, nullptr);
}

// The console's tone timeline in real time, as the game has it.
class MonotonicClock : public Clock {
 public:
  std::int32_t hundredthsOfDay() override { return 0; }
  std::int64_t microsToNextHundredth() override { return 10000; }
  std::int64_t microsToHundredth(std::int32_t hundredth) override { return hundredth * 10000LL; }
  std::int64_t monotonicMicros() override { return nova::monotonicMicros(); }
  void sleepUntil(std::int64_t when) override {
    const std::int64_t now = monotonicMicros();
    if (when > now) sleepMicros(when - now);
  }
};

std::string tempPath(const std::string& name) {
  return testing::TempDir() + "nova_" + name + "_" + std::to_string(getpid()) + ".raw";
}

std::vector<std::int16_t> readRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
  std::copy(bytes.begin(), bytes.begin() + samples.size() * sizeof(std::int16_t),
            reinterpret_cast<char*>(samples.data()));
  return samples;
}

// The stretches of sound between silences: where each starts, and its length.
struct Stretch {
  std::size_t start;
  std::size_t length;
};
std::vector<Stretch> soundingStretches(const std::vector<std::int16_t>& samples) {
  std::vector<Stretch> stretches;
  std::size_t run = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) {
      ++run;
    } else if (run > 0) {
      stretches.push_back({i - run, run});
      run = 0;
    }
  }
  if (run > 0) stretches.push_back({samples.size() - run, run});
  return stretches;
}

std::vector<std::size_t> lengthsOf(const std::vector<Stretch>& stretches) {
  std::vector<std::size_t> lengths;
  for (const Stretch& s : stretches) lengths.push_back(s.length);
  return lengths;
}

std::size_t soundingSamples(const std::vector<std::int16_t>& samples) {
  std::size_t sounding = 0;
  for (const Stretch& s : soundingStretches(samples)) sounding += s.length;
  return sounding;
}

// The frequencies among `candidates` heard in order: a frequency counts where at least five
// half-periods in a row last rate / (2 × frequency) samples, to the sample.
std::vector<int> frequenciesHeard(const std::vector<std::int16_t>& samples, int rate,
                                  const std::vector<int>& candidates) {
  std::vector<int> heard;
  int runOf = 0;
  int runLength = 0;
  std::int64_t lastCrossing = -1;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i] == 0 || samples[i - 1] == 0) {
      lastCrossing = -1;
      continue;
    }
    if ((samples[i] > 0) == (samples[i - 1] > 0)) continue;
    const auto at = static_cast<std::int64_t>(i);
    if (lastCrossing >= 0) {
      const double halfPeriod = static_cast<double>(at - lastCrossing);
      int match = 0;
      for (int f : candidates) {
        if (std::abs(halfPeriod - rate / (2.0 * f)) <= 1.0) match = f;
      }
      runLength = match == runOf ? runLength + 1 : 1;
      runOf = match;
      if (match != 0 && runLength == 5 && (heard.empty() || heard.back() != match)) heard.push_back(match);
    }
    lastCrossing = at;
  }
  return heard;
}

std::int64_t clickSamples(int rate) { return (27000LL * rate + 500000) / 1000000; }

class DiskDriver : public testing::Test {
 protected:
  void SetUp() override { std::remove(path_.c_str()); }
  void TearDown() override { std::remove(path_.c_str()); }

  const std::string path_ = tempPath("disk");
  ScopedEnv driver_{"SDL_AUDIODRIVER", "disk"};
  ScopedEnv file_{"SDL_DISKAUDIOFILE", path_.c_str()};
};

TEST_F(DiskDriver, BackToBackTonesAreOneGaplessStretch) {
  int rate = 0;
  {
    auto speaker = SdlSpeaker::open();
    if (!speaker) GTEST_SKIP() << "SDL's disk audio driver is not available here";
    rate = speaker->sampleRate();
    // Each tone after the first starts a little late, as it does when the console has slept
    // until the previous one ended.
    const std::int64_t t0 = monotonicMicros();
    speaker->play(300, t0, 27000);
    speaker->play(250, t0 + 27000 + 400, 27000);
    speaker->play(200, t0 + 54000 + 400 + 900, 27000);
    sleepMicros(200000);  // the disk driver writes in real time
  }
  const auto samples = readRaw(path_);
  EXPECT_EQ(lengthsOf(soundingStretches(samples)),
            std::vector<std::size_t>{static_cast<std::size_t>(3 * clickSamples(rate))})
      << "at " << rate << " Hz";
  EXPECT_EQ(frequenciesHeard(samples, rate, {300, 250, 200}), (std::vector<int>{300, 250, 200}));
}

TEST_F(DiskDriver, KeyClickOfTheConsoleIsWrittenAtItsFrequencies) {
  int rate = 0;
  {
    auto speaker = makeSpeaker(SoundSetting::On, [] {});
    auto* device = dynamic_cast<SdlSpeaker*>(speaker.get());
    if (device == nullptr) GTEST_SKIP() << "SDL's disk audio driver is not available here";
    rate = device->sampleRate();
    test::VirtualClock unused;
    test::HeadlessTerminal terminal(unused);
    MonotonicClock clock;
    Console console(terminal, clock, *speaker);
    keyClick(console);
    sleepMicros(200000);
  }
  const auto samples = readRaw(path_);
  EXPECT_EQ(frequenciesHeard(samples, rate, {300, 250, 200}), (std::vector<int>{300, 250, 200}));
  // Each tone keeps its length even if the machine was too busy to join them.
  EXPECT_EQ(soundingSamples(samples), static_cast<std::size_t>(3 * clickSamples(rate)));
}

// The game's own speaker: the audio subsystem is not started, nor the device file made, until
// the first key; the click that follows it is written in full.
TEST_F(DiskDriver, TheGamesSpeakerOpensTheDeviceAfterTheFirstKeyAndClicksInFull) {
  int rate = 0;
  {
    const auto probe = SdlSpeaker::open();
    if (!probe) GTEST_SKIP() << "SDL's disk audio driver is not available here";
    rate = probe->sampleRate();  // the same driver gives the game's speaker the same rate
  }
  std::remove(path_.c_str());
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

  ScopedEnv sound("NOVACADUCEUS_SOUND", nullptr);
  {
    auto speaker = makeDeferredSpeaker([] {});
    test::VirtualClock unused;
    test::HeadlessTerminal terminal(unused);
    OpenSpeakerOnFirstKey keyed(terminal, *speaker);
    std::deque<std::string> keys;
    keyed.wait(0, keys);
    sleepMicros(20000);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "no key yet";
    EXPECT_FALSE(std::ifstream(path_).good()) << "no device file yet";

    terminal.type({"x"});
    keyed.wait(0, keys);
    ASSERT_EQ(keys.size(), 1u);
    // A person's pause before the next key, which clicks: the opening has come by then.
    for (int waited = 0; !speaker->ready() && waited < 5000; ++waited) sleepMicros(1000);
    ASSERT_TRUE(speaker->ready());
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "opened by the key, before any tone";
    MonotonicClock clock;
    Console console(keyed, clock, *speaker);
    keyClick(console);
    sleepMicros(200000);
  }
  const auto samples = readRaw(path_);
  EXPECT_EQ(frequenciesHeard(samples, rate, {300, 250, 200}), (std::vector<int>{300, 250, 200}));
  EXPECT_EQ(soundingSamples(samples), static_cast<std::size_t>(3 * clickSamples(rate)));
}

// The key click straight to the speaker, its tones joined as the console joins them.
void playClick(Speaker& speaker) {
  const std::int64_t t0 = monotonicMicros();
  speaker.play(300, t0, 27000);
  speaker.play(250, t0 + 27000, 27000);
  speaker.play(200, t0 + 54000, 27000);
}

// Context switches of this process's threads other than the calling one: the audio thread's
// wake-ups. With the number of those threads.
struct OtherThreads {
  int count = 0;
  long long wakeUps = 0;
};
OtherThreads otherThreads() {
  OtherThreads others;
  const std::string self = std::to_string(static_cast<long>(gettid()));
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return others;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.' || self == task->d_name) continue;
    ++others.count;
    std::ifstream status(std::string("/proc/self/task/") + task->d_name + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
        others.wakeUps += std::stoll(line.substr(line.find(':') + 1));
    }
  }
  closedir(tasks);
  return others;
}

// An open device costs nothing while it is silent: its audio thread sleeps from the end of the
// last tone to the start of the next, instead of waking for every buffer.
TEST(SdlSpeakerSilence, TheAudioThreadSleepsBeforeAndAfterTheTones) {
  const std::string diskFile = tempPath("silence");
  ScopedEnv file("SDL_DISKAUDIOFILE", diskFile.c_str());
  for (const char* driver : {"dummy", "disk"}) {
    ScopedEnv chosen("SDL_AUDIODRIVER", driver);
    auto speaker = SdlSpeaker::open();
    if (!speaker) {
      std::printf("SDL's %s audio driver is not available here\n", driver);
      continue;
    }
    sleepMicros(100000);
    ASSERT_GE(otherThreads().count, 1) << driver << ": the device has its audio thread";
    const long long opened = otherThreads().wakeUps;
    sleepMicros(500000);
    EXPECT_EQ(otherThreads().wakeUps - opened, 0) << driver << ": woken before any tone";

    playClick(*speaker);
    sleepMicros(200000);  // the click and its last buffer
    const long long clicked = otherThreads().wakeUps;
    EXPECT_GT(clicked, opened) << driver << ": the click woke the audio thread";
    sleepMicros(500000);
    EXPECT_EQ(otherThreads().wakeUps - clicked, 0) << driver << ": woken after the click";
  }
  std::remove(diskFile.c_str());
}

// After a silence the device starts again where it fell asleep: no silence is rendered for the
// time it slept, and the next click starts within its 27 ms of the device waking for it.
TEST_F(DiskDriver, AfterASilenceTheNextClickStartsWithinItsFirstTone) {
  int rate = 0;
  int buffer = 0;
  {
    auto speaker = SdlSpeaker::open();
    if (!speaker) GTEST_SKIP() << "SDL's disk audio driver is not available here";
    rate = speaker->sampleRate();
    buffer = speaker->bufferSamples();
    playClick(*speaker);
    sleepMicros(500000);
    playClick(*speaker);
    sleepMicros(200000);
  }
  const auto samples = readRaw(path_);
  const auto stretches = soundingStretches(samples);
  const auto click = static_cast<std::size_t>(3 * clickSamples(rate));
  ASSERT_EQ(lengthsOf(stretches), (std::vector<std::size_t>{click, click})) << "at " << rate << " Hz";
  // Between the clicks: what was left of the buffer the first one ended in, then at most 27 ms.
  const std::size_t silence = stretches[1].start - (stretches[0].start + click);
  EXPECT_LE(silence, static_cast<std::size_t>(buffer + clickSamples(rate)))
      << "samples of silence between two clicks half a second apart, at " << rate << " Hz";
}

// Standard error, fd 2 itself, collected in a file while it lives.
class StderrCapture {
 public:
  StderrCapture() : path_(tempPath("stderr")) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StderrCapture() {
    restore();
    std::remove(path_.c_str());
  }
  std::string finish() {
    restore();
    std::ifstream in(path_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

// Every driver SDL was built with, whether or not it opens here, and one that does not exist:
// the game gets a speaker that works and the screen gets nothing.
TEST(SdlSpeakerChoice, NoDriverPrintsAnythingAndAMissingOneIsSilence) {
  std::vector<std::string> drivers = {"no-such-driver"};
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) drivers.push_back(SDL_GetAudioDriver(i));
  const std::string diskFile = tempPath("choice");
  ScopedEnv file("SDL_DISKAUDIOFILE", diskFile.c_str());
  for (const std::string& name : drivers) {
    ScopedEnv driver("SDL_AUDIODRIVER", name.c_str());
    int bells = 0;
    StderrCapture captured;
    {
      auto speaker = makeSpeaker(SoundSetting::On, [&bells] { ++bells; });
      ASSERT_NE(speaker, nullptr) << name;
      if (name == "no-such-driver") {
        EXPECT_NE(dynamic_cast<SilentSpeaker*>(speaker.get()), nullptr);
      }
      speaker->play(300, monotonicMicros(), 27000);
      speaker->stop();
    }
    EXPECT_EQ(captured.finish(), "") << "driver " << name;
    EXPECT_EQ(bells, 0) << name;
  }
  std::remove(diskFile.c_str());
}

}  // namespace
}  // namespace nova

#endif  // NOVA_HAVE_SDL
