// Picks the game's speaker from the NOVACADUCEUS_SOUND setting: the audio device, silence, or
// the terminal's bell. Whatever is picked, the console keeps the same timing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "console/devices.h"

namespace nova {

enum class SoundSetting {
  On,    // the audio device when one opens, else silence (the default)
  Off,   // silence
  Bell,  // the terminal's bell once per tone
};

// "on", "off" or "bell" in any case; anything else, or no value, is On.
SoundSetting soundSettingFrom(const char* value);

// The speaker for `setting`, its device opened now. `ringBell` rings the terminal's bell; it
// is called once per Speaker::play in the Bell setting and never otherwise. Without SDL built
// in, On is silent.
std::unique_ptr<Speaker> makeSpeaker(SoundSetting setting, std::function<void()> ringBell);
// The same, for the setting in the environment variable NOVACADUCEUS_SOUND.
std::unique_ptr<Speaker> makeSpeaker(std::function<void()> ringBell);

// A speaker made only when it is first needed, on a thread of its own: opening the audio device
// means loading the audio library, longer than the rest of the start, and a stuck sound server
// or device may never answer at all. The console never waits for it: a tone played before the
// opening has come is silent, and the speaker made is taken by the first call after it came.
// play(), stop() and ready() are the console's, from one thread.
class DeferredSpeaker : public Speaker {
 public:
  // Makes the speaker; called once at most, on the opening's thread. Null is silence.
  using Opener = std::function<std::unique_ptr<Speaker>()>;

  explicit DeferredSpeaker(Opener opener);
  // A speaker that needs no opening (silence, the bell): ready from the start.
  explicit DeferredSpeaker(std::unique_ptr<Speaker> ready);
  // Waits for an opening under way only a few tens of milliseconds, then leaves it behind: it
  // ends on its own, and closes what it opened.
  ~DeferredSpeaker() override;
  DeferredSpeaker(const DeferredSpeaker&) = delete;
  DeferredSpeaker& operator=(const DeferredSpeaker&) = delete;

  // Starts the opening on a thread of its own and returns at once; nothing once it has started.
  // The thread takes no signals: they stay the main thread's.
  void openInBackground();
  // Whether the speaker has been made (or found missing) and taken; never waits.
  bool ready();
  // Plays once the speaker is ready; before that the tone is silent. The first one starts the
  // opening when no key has.
  void play(int frequency, std::int64_t startMicros, std::int64_t durationMicros) override;
  // Before the speaker is open nothing sounds, so there is nothing to silence.
  void stop() override;

  // How long going away waits for an opening under way.
  static constexpr std::chrono::milliseconds farewellWait{20};

 private:
  // What the opening's thread hands over; it outlives this speaker when the opening does.
  struct Opening {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;       // the opener has returned: `made` holds its speaker
    bool abandoned = false;  // nobody takes `made` any more: the thread destroys it
    std::unique_ptr<Speaker> made;
  };

  Opener opener_;
  bool started_ = false;  // the opening has begun
  bool ready_ = false;    // and its speaker has been taken: speaker_ may be used
  std::thread thread_;
  std::shared_ptr<Opening> opening_;
  std::unique_ptr<Speaker> speaker_;
};

// The game's speaker: the one NOVACADUCEUS_SOUND picks, made when first needed.
std::unique_ptr<DeferredSpeaker> makeDeferredSpeaker(std::function<void()> ringBell);

// The console's terminal passed through, which starts `speaker` opening in the background as
// the first key arrives. Every tone the game plays answers a key, and a person takes far longer
// between two keys than the opening takes, so the device is open by the first tone; a game left
// at its first screen never loads the audio library.
class OpenSpeakerOnFirstKey : public ForwardingTerminal {
 public:
  OpenSpeakerOnFirstKey(Terminal& terminal, DeferredSpeaker& speaker)
      : ForwardingTerminal(terminal), speaker_(speaker) {}

  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override;

 private:
  DeferredSpeaker& speaker_;
};

}  // namespace nova
