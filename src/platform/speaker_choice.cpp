#include "platform/speaker_choice.h"

#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX pthread_sigmask and sigset_t
#include <strings.h>

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/silent_speaker.h"
#ifdef NOVA_HAVE_SDL
#include "platform/sdl_speaker.h"
#endif

namespace nova {

namespace {

// A cue for players without sound, e.g. over ssh: the timing is still the console's.
class BellSpeaker : public Speaker {
 public:
  explicit BellSpeaker(std::function<void()> ringBell) : ringBell_(std::move(ringBell)) {}
  void play(int /*frequency*/, std::int64_t /*startMicros*/, std::int64_t /*durationMicros*/) override {
    if (ringBell_) ringBell_();
  }
  void stop() override {}

 private:
  std::function<void()> ringBell_;
};

// While one lives, this thread blocks every signal but those a fault raises; a thread started
// meanwhile keeps the mask, and so do the threads it starts (the audio library's).
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
      sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t saved_{};
};

}  // namespace

SoundSetting soundSettingFrom(const char* value) {
  if (value == nullptr) return SoundSetting::On;
  if (strcasecmp(value, "off") == 0) return SoundSetting::Off;
  if (strcasecmp(value, "bell") == 0) return SoundSetting::Bell;
  return SoundSetting::On;
}

std::unique_ptr<Speaker> makeSpeaker(SoundSetting setting, std::function<void()> ringBell) {
  switch (setting) {
    case SoundSetting::Off: break;
    case SoundSetting::Bell: return std::make_unique<BellSpeaker>(std::move(ringBell));
    case SoundSetting::On:
#ifdef NOVA_HAVE_SDL
      if (auto device = SdlSpeaker::open()) return device;
#endif
      break;
  }
  return std::make_unique<SilentSpeaker>();
}

std::unique_ptr<Speaker> makeSpeaker(std::function<void()> ringBell) {
  return makeSpeaker(soundSettingFrom(std::getenv("NOVACADUCEUS_SOUND")), std::move(ringBell));
}

// ---- DeferredSpeaker ----------------------------------------------------------------------

DeferredSpeaker::DeferredSpeaker(Opener opener) : opener_(std::move(opener)) {}

DeferredSpeaker::DeferredSpeaker(std::unique_ptr<Speaker> ready)
    : started_(true), ready_(true), speaker_(std::move(ready)) {}

DeferredSpeaker::~DeferredSpeaker() {
  if (!thread_.joinable()) return;
  std::unique_ptr<Speaker> made;
  {
    std::unique_lock<std::mutex> held(opening_->lock);
    if (opening_->finished.wait_for(held, farewellWait, [this] { return opening_->done; })) {
      made = std::move(opening_->made);
    } else {
      opening_->abandoned = true;
    }
  }
  if (opening_->abandoned) {
    thread_.detach();  // it may never return (a device that does not answer)
  } else {
    thread_.join();  // done: it is only leaving
  }
}

void DeferredSpeaker::openInBackground() {
  if (started_) return;
  started_ = true;
  opening_ = std::make_shared<Opening>();
  try {
    const SignalsBlocked blocked;
    // The thread owns the opener and shares only `opening` with this speaker.
    // Nothing may leave the thread's body: what escapes a thread ends the process.
    thread_ = std::thread([opening = opening_, opener = std::move(opener_)]() noexcept {
      std::unique_ptr<Speaker> made;
      try {
        if (opener) made = opener();
      } catch (...) {
        // Memory ran out, or the audio library failed in a way of its own: silence.
      }
      try {
        std::unique_lock<std::mutex> held(opening->lock);
        opening->done = true;
        if (opening->abandoned) {
          held.unlock();
          made.reset();
          return;
        }
        opening->made = std::move(made);
        opening->finished.notify_all();
      } catch (...) {
        // The lock failed: the console never learns of the opening and stays silent.
      }
    });
  } catch (const std::system_error&) {
    ready_ = true;  // no thread to be had: silence, rather than an opening the game waits for
  }
}

bool DeferredSpeaker::ready() {
  if (ready_ || !started_) return ready_;
  const std::lock_guard<std::mutex> held(opening_->lock);
  if (opening_->done) {
    speaker_ = std::move(opening_->made);
    ready_ = true;
  }
  return ready_;
}

void DeferredSpeaker::play(int frequency, std::int64_t startMicros, std::int64_t durationMicros) {
  openInBackground();
  if (ready() && speaker_) speaker_->play(frequency, startMicros, durationMicros);
}

void DeferredSpeaker::stop() {
  if (ready_ && speaker_) speaker_->stop();
}

std::unique_ptr<DeferredSpeaker> makeDeferredSpeaker(std::function<void()> ringBell) {
  const SoundSetting setting = soundSettingFrom(std::getenv("NOVACADUCEUS_SOUND"));
#ifdef NOVA_HAVE_SDL
  constexpr bool deviceToOpen = true;
#else
  constexpr bool deviceToOpen = false;
#endif
  if (setting != SoundSetting::On || !deviceToOpen)
    return std::make_unique<DeferredSpeaker>(makeSpeaker(setting, std::move(ringBell)));
  return std::make_unique<DeferredSpeaker>(
      [ringBell = std::move(ringBell)] { return makeSpeaker(SoundSetting::On, ringBell); });
}

// ---- OpenSpeakerOnFirstKey ----------------------------------------------------------------

WaitResult OpenSpeakerOnFirstKey::wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) {
  const std::size_t before = keys.size();
  const WaitResult result = ForwardingTerminal::wait(timeoutMicros, keys);
  if (keys.size() > before) speaker_.openInBackground();
  return result;
}

}  // namespace nova
