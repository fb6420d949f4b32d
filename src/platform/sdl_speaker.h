// The console's tones through the default audio device of SDL2's audio subsystem (no video).
// The console keeps the timing; this only places each tone on the device's sample timeline
// and renders it with a ToneSynth in the audio callback.
//
// SDL2's audio thread asks for a buffer every few milliseconds for as long as the device is
// open, paused or not (a paused device is only handed silence instead of the callback's
// buffer). So while nothing sounds the callback does not return: it sleeps until the next tone
// is played, and the thread with it; the device simply runs dry meanwhile. SDL holds the
// device's lock around the callback, so the speaker never takes it (no SDL_LockAudioDevice, no
// SDL_PauseAudioDevice once the device runs): it would wait for a tone that only the waiting
// thread could play. Closing wakes the callback first.
//
// The game does not link SDL2: its library and the fifty-odd it pulls in take longer to load
// than the rest of the start together, so open() loads it, when the game first wants sound.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "console/devices.h"
#include "platform/tone_synth.h"

namespace nova {

struct SdlAudio;

class SdlSpeaker : public Speaker {
 public:
  // The library loaded for SDL's audio calls.
  static constexpr const char* kLibrary = "libSDL2-2.0.so.0";

  // Loads the library (once; it stays loaded) and opens the default device (48000 Hz preferred,
  // whatever rate it offers accepted); nothing when the library or a device is missing. What
  // the audio library prints meanwhile is discarded.
  static std::unique_ptr<SdlSpeaker> open();
  // Whether the library loads and has every call the speaker makes: what --version reports.
  static bool libraryAvailable();
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  void play(int frequency, std::int64_t startMicros, std::int64_t durationMicros) override;
  void stop() override;

  // The device's rate: the raw samples are signed 16-bit, native byte order, mono.
  int sampleRate() const { return synth_.sampleRate(); }
  // Samples the device asks for at a time.
  int bufferSamples() const { return bufferSamples_; }

 private:
  SdlSpeaker() = default;
  static std::unique_ptr<SdlSpeaker> openDevice(const SdlAudio& sdl);
  static void fill(void* self, unsigned char* stream, int bytes);
  std::int64_t samplesIn(std::int64_t micros) const;

  std::uint32_t device_ = 0;
  int bufferSamples_ = 0;
  // Everything below is the callback's and the console's, under lock_ (not SDL's device lock,
  // which SDL holds while the callback sleeps).
  std::mutex lock_;
  std::condition_variable toneQueued_;
  ToneSynth synth_;
  // Samples between the callback's last render position and a tone that starts "now": the
  // next buffer plus a margin, so that a tone the console starts as the previous one ends is
  // queued before the callback reaches that end.
  std::int64_t lead_ = 0;
  // Written by the callback, read by play(): when the callback last ran and how many samples
  // had been rendered then. A tone that wakes the callback sets them anew.
  std::int64_t anchorMicros_ = 0;
  std::int64_t anchorSample_ = 0;
  bool asleep_ = false;   // the callback waits for a tone
  bool closing_ = false;  // the device is being closed: the callback no longer waits
  // The last tone played, to join the next one to it without a gap.
  bool chained_ = false;
  std::int64_t lastEndMicros_ = 0;
  std::int64_t lastEndSample_ = 0;
};

}  // namespace nova
