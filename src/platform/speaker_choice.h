// Picks the game's speaker from the NOVACADUCEUS_SOUND setting: the audio device, silence, or
// the terminal's bell. Whatever is picked, the console keeps the same timing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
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

// A speaker made only when it is first needed: by the first tone, or before it on a thread of
// its own once openInBackground() is called. Opening the audio device means loading the
// audio library, longer than the rest of the start, so the game starts without it.
// play() and stop() are the console's, from one thread.
class DeferredSpeaker : public Speaker {
 public:
  // Makes the speaker; called once at most, on either thread. Null is silence.
  using Opener = std::function<std::unique_ptr<Speaker>()>;

  explicit DeferredSpeaker(Opener opener);
  // A speaker that needs no opening (silence, the bell): ready from the start.
  explicit DeferredSpeaker(std::unique_ptr<Speaker> ready);
  ~DeferredSpeaker() override;  // waits for an opening under way
  DeferredSpeaker(const DeferredSpeaker&) = delete;
  DeferredSpeaker& operator=(const DeferredSpeaker&) = delete;

  // Starts the opening on a thread of its own and returns at once; nothing once it has started.
  // The thread takes no signals: they stay the main thread's.
  void openInBackground();
  // The first one opens the speaker, or waits for the opening under way, then plays.
  void play(int frequency, std::int64_t startMicros, std::int64_t durationMicros) override;
  // Before the speaker is open nothing sounds, so there is nothing to silence.
  void stop() override;

 private:
  Speaker* speaker();

  Opener opener_;
  bool started_ = false;  // the opening has begun (on this thread or the other)
  bool ready_ = false;    // and finished: speaker_ may be used
  std::thread opening_;
  std::unique_ptr<Speaker> speaker_;
};

// The game's speaker: the one NOVACADUCEUS_SOUND picks, made when first needed.
std::unique_ptr<DeferredSpeaker> makeDeferredSpeaker(std::function<void()> ringBell);

// The console's terminal passed through, which starts `speaker` opening in the background as
// the first key arrives. Every tone the game plays answers a key, and a person takes far longer
// between two keys than the opening takes, so the device is open by the first tone; a game left
// at its first screen never loads the audio library.
class OpenSpeakerOnFirstKey : public Terminal {
 public:
  OpenSpeakerOnFirstKey(Terminal& terminal, DeferredSpeaker& speaker)
      : terminal_(terminal), speaker_(speaker) {}

  void present(const Screen& screen, CursorShape cursor) override { terminal_.present(screen, cursor); }
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override;
  void bell() override { terminal_.bell(); }

 private:
  Terminal& terminal_;
  DeferredSpeaker& speaker_;
};

}  // namespace nova
