// The speaker made when first needed, on a thread of its own, from the first key or the first
// tone: nothing opened before, once only, never waited for; the game's title never opens it.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "flow/screen_flow.h"
#include "platform/scoped_env.h"
#include "platform/speaker_choice.h"
#include "support/golden.h"
#include "support/headless.h"

namespace nova {
namespace {

using namespace std::chrono_literals;
using test::RecordingSpeaker;

// Hands out a recording speaker (or none) and remembers how, where and when it was asked.
class Opener {
 public:
  // The opening waits for release() first, up to a few seconds, when `held`.
  explicit Opener(bool held = false, bool fails = false) : held_(held), fails_(fails) {}

  DeferredSpeaker::Opener function() {
    return [this]() -> std::unique_ptr<Speaker> {
      ++calls;
      thread = std::this_thread::get_id();
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      if (held_) releasedInTime = release_.get_future().wait_for(5s) == std::future_status::ready;
      if (fails_) return nullptr;
      auto speaker = std::make_unique<RecordingSpeaker>();
      made = speaker.get();
      return speaker;
    };
  }
  void release() { release_.set_value(); }

  std::atomic<int> calls{0};
  std::thread::id thread;
  sigset_t mask{};
  bool releasedInTime = false;
  RecordingSpeaker* made = nullptr;  // owned by the deferred speaker

 private:
  bool held_;
  bool fails_;
  std::promise<void> release_;
};

// Until `ready` holds, up to a few seconds of real time.
bool eventually(const std::function<bool()>& ready) {
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(DeferredSpeaker, TonesBeforeTheOpeningHasComeAreSilentAndThoseAfterItSound) {
  Opener opener(/*held=*/true);
  DeferredSpeaker speaker(opener.function());
  speaker.stop();
  EXPECT_EQ(opener.calls, 0) << "nothing sounds yet, so a stop opens nothing";

  // The first tone starts the opening and does not wait for it: the device does not answer.
  const auto before = std::chrono::steady_clock::now();
  speaker.play(300, 1000, 27000);
  speaker.play(250, 28000, 27000);
  EXPECT_FALSE(speaker.ready());
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  ASSERT_TRUE(eventually([&] { return opener.calls == 1; }));
  EXPECT_NE(opener.thread, std::this_thread::get_id());

  opener.release();
  ASSERT_TRUE(eventually([&] { return speaker.ready(); }));
  speaker.play(200, 55000, 27000);
  speaker.play(0, 82000, 5000);
  speaker.stop();
  EXPECT_EQ(opener.calls, 1);
  ASSERT_NE(opener.made, nullptr);
  ASSERT_EQ(opener.made->tones.size(), 2u) << "the two tones played before it came are gone";
  const int frequencies[] = {200, 0};
  const std::int64_t starts[] = {55000, 82000};
  const std::int64_t durations[] = {27000, 5000};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(opener.made->tones[i].frequency, frequencies[i]) << i;
    EXPECT_EQ(opener.made->tones[i].start, starts[i]) << i;
    EXPECT_EQ(opener.made->tones[i].duration, durations[i]) << i;
  }
  EXPECT_EQ(opener.made->stops, 1) << "only the stop after the opening reaches the speaker";
}

TEST(DeferredSpeaker, NoSpeakerIsSilenceAndIsNotSoughtAgainAtEveryTone) {
  Opener opener(false, /*fails=*/true);
  DeferredSpeaker speaker(opener.function());
  speaker.openInBackground();
  ASSERT_TRUE(eventually([&] { return speaker.ready(); }));
  for (int i = 0; i < 5; ++i) speaker.play(300, i * 27000, 27000);
  speaker.stop();
  EXPECT_EQ(opener.calls, 1);
}

// An opening that throws (memory running out in the audio library, say) is silence too: the
// opening's thread catches whatever comes, and the game goes on.
TEST(DeferredSpeaker, AnOpeningThatThrowsIsSilence) {
  struct Case {
    const char* what;
    std::function<void()> fail;
  };
  const std::vector<Case> cases = {
      {"out of memory", [] { throw std::bad_alloc(); }},
      {"a library's error", [] { throw std::runtime_error("no device"); }},
      {"not even an exception", [] { throw 25; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<int> calls{0};
    DeferredSpeaker speaker([&calls, &c]() -> std::unique_ptr<Speaker> {
      ++calls;
      c.fail();
      return std::make_unique<RecordingSpeaker>();
    });
    speaker.play(300, 0, 27000);
    ASSERT_TRUE(eventually([&] { return speaker.ready(); }));
    for (int i = 1; i < 4; ++i) speaker.play(300, i * 27000, 27000);
    speaker.stop();
    EXPECT_EQ(calls, 1);
  }
}

TEST(DeferredSpeaker, OpensInTheBackgroundWithoutHoldingUpTheConsole) {
  sigset_t before{};
  pthread_sigmask(SIG_BLOCK, nullptr, &before);
  Opener opener(/*held=*/true);
  DeferredSpeaker speaker(opener.function());
  // Were either of these to wait for the opening, it would wait for the release below in vain.
  speaker.openInBackground();
  speaker.openInBackground();
  speaker.stop();
  opener.release();
  ASSERT_TRUE(eventually([&] { return speaker.ready(); }));
  speaker.play(300, 0, 27000);

  EXPECT_TRUE(opener.releasedInTime);
  EXPECT_EQ(opener.calls, 1);
  EXPECT_NE(opener.thread, std::this_thread::get_id());
  ASSERT_NE(opener.made, nullptr);
  EXPECT_EQ(opener.made->tones.size(), 1u);
  EXPECT_EQ(opener.made->stops, 0) << "the stop came before the speaker was there";
  // The signals stay the main thread's, whose waits they cut short; a fault is still raised.
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT})
    EXPECT_EQ(sigismember(&opener.mask, sig), 1) << "signal " << sig;
  EXPECT_EQ(sigismember(&opener.mask, SIGSEGV), 0);
  sigset_t after{};
  pthread_sigmask(SIG_BLOCK, nullptr, &after);
  for (int sig = 1; sig < NSIG; ++sig)
    EXPECT_EQ(sigismember(&after, sig), sigismember(&before, sig)) << "signal " << sig;
}

// A speaker that tells when it is destroyed, and on which thread.
class WatchedSpeaker : public RecordingSpeaker {
 public:
  WatchedSpeaker(std::atomic<bool>& destroyed, std::thread::id& where) : destroyed_(destroyed), where_(where) {}
  ~WatchedSpeaker() override {
    where_ = std::this_thread::get_id();
    destroyed_ = true;
  }

 private:
  std::atomic<bool>& destroyed_;
  std::thread::id& where_;
};

TEST(DeferredSpeaker, GoingAwayLeavesAnOpeningThatDoesNotReturnBehind) {
  // Stands for a device or sound server that never answers; released only after the speaker is gone.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> destroyed{false};
  std::thread::id destroyedOn;
  const auto start = std::chrono::steady_clock::now();
  {
    DeferredSpeaker speaker([released, &destroyed, &destroyedOn]() -> std::unique_ptr<Speaker> {
      released.wait_for(10s);
      return std::make_unique<WatchedSpeaker>(destroyed, destroyedOn);
    });
    speaker.openInBackground();
    speaker.play(300, 0, 27000);
  }
  const auto gone = std::chrono::steady_clock::now() - start;
  EXPECT_LT(gone, 1s) << "going away waited for the opening";
  EXPECT_GE(gone, DeferredSpeaker::farewellWait);
  // The opening ends on its own afterwards and closes what it opened.
  release.set_value();
  ASSERT_TRUE(eventually([&] { return destroyed.load(); }));
  EXPECT_NE(destroyedOn, std::this_thread::get_id());
}

TEST(DeferredSpeaker, GoingAwayTakesAndClosesAnOpeningThatEndsInTime) {
  std::atomic<bool> destroyed{false};
  std::thread::id destroyedOn;
  {
    DeferredSpeaker speaker([&destroyed, &destroyedOn]() -> std::unique_ptr<Speaker> {
      std::this_thread::sleep_for(5ms);
      return std::make_unique<WatchedSpeaker>(destroyed, destroyedOn);
    });
    speaker.openInBackground();
  }
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(destroyedOn, std::this_thread::get_id()) << "closed by the going away";
}

TEST(DeferredSpeaker, OffAndBellNeedNoOpening) {
  struct Case {
    const char* setting;
    int bells;
  };
  for (const Case c : {Case{"off", 0}, Case{"bell", 3}}) {
    test::ScopedEnv sound("NOVACADUCEUS_SOUND", c.setting);
    int bells = 0;
    const auto speaker = makeDeferredSpeaker([&bells] { ++bells; });
    for (int i = 0; i < 3; ++i) speaker->play(300, i * 27000, 27000);
    speaker->stop();
    EXPECT_EQ(bells, c.bells) << c.setting;
  }
}

// The whole game on the headless console: the title scrolls for a while untouched, then S, and
// Esc at the menu, which clicks.
TEST(OpenSpeakerOnFirstKey, TheTitleOpensNothingAndTheFirstKeyOpensItBeforeTheFirstClick) {
  test::VirtualClock clock;
  test::HeadlessTerminal terminal(clock);
  Opener opener;
  DeferredSpeaker speaker(opener.function());
  OpenSpeakerOnFirstKey keyed(terminal, speaker);
  Console console(keyed, clock, speaker);
  ScreenFlow flow(console);

  terminal.typeAt(20.0, {"s"});
  terminal.typeWhenShown("Instructions (Y/N) ?", {"\x1b"});
  terminal.typeWhenShown("Bye Bye!", {"q"});
  int titlePresents = 0;
  int openedAtTitle = 0;
  bool readyAtMenu = false;
  terminal.onPresent([&](const Screen& screen, CursorShape) {
    // The menu's Esc comes a person's pause after the S: the opening has come by then.
    if (!readyAtMenu && test::rowOf(screen, 5).find("Instructions (Y/N) ?") != std::string::npos)
      readyAtMenu = eventually([&] { return speaker.ready(); });
    if (clock.elapsedSeconds() >= 20.0 || test::rowOf(screen, 19).find("Press 'S' to") == std::string::npos) return;
    ++titlePresents;
    openedAtTitle += opener.calls;
  });
  try {
    flow.run();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_GT(titlePresents, 100) << "the credits line scrolled";
  EXPECT_EQ(openedAtTitle, 0);
  EXPECT_TRUE(readyAtMenu);
  EXPECT_EQ(opener.calls, 1);
  // The farewell's key comes before its wait sleeps.
  EXPECT_EQ(terminal.waitedFor(), std::vector<KeyWait>{KeyWait::Choice})
      << "what the title and the menu wait for reaches the terminal";
  EXPECT_NE(opener.thread, std::this_thread::get_id()) << "opened by the key, not by the tone";
  ASSERT_NE(opener.made, nullptr);
  std::vector<int> heard;
  for (const test::PlayedTone& tone : opener.made->tones) heard.push_back(tone.frequency);
  EXPECT_EQ(heard, (std::vector<int>{300, 250, 200})) << "the menu's Esc clicks in full";
}

}  // namespace
}  // namespace nova
