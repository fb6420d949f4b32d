#include "platform/sdl_speaker.h"

#include <SDL.h>

#include "platform/process_io.h"

namespace nova {

namespace {

constexpr int kPreferredRate = 48000;
constexpr int kBufferSamples = 512;
constexpr std::int64_t kLeadMarginMicros = 10000;
// The console starts a tone after sleeping until the previous one ends, and the sleep overshoots
// a little. A gap shorter than a fade out and back in cannot be rendered as silence without a
// click anyway, so such a tone is joined to its predecessor.
constexpr std::int64_t kJoinToleranceMicros = 3000;

}  // namespace

std::unique_ptr<SdlSpeaker> SdlSpeaker::open() {
  const QuietStandardError quiet;
  // SDL's own SIGINT/SIGTERM handlers would take the game's signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Novacaduceus");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;

  std::unique_ptr<SdlSpeaker> speaker(new SdlSpeaker());
  SDL_AudioSpec wanted{};
  wanted.freq = kPreferredRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &SdlSpeaker::fill;
  wanted.userdata = speaker.get();
  SDL_AudioSpec obtained{};
  // Only the rate may differ; SDL converts the format and channels where the device needs it.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // The device opens paused: the callback does not run until it is unpaused below.
  speaker->device_ = device;
  speaker->synth_ = ToneSynth(obtained.freq);
  speaker->lead_ = obtained.samples + speaker->samplesIn(kLeadMarginMicros);
  speaker->anchorMicros_ = monotonicMicros();
  SDL_PauseAudioDevice(device, 0);
  return speaker;
}

SdlSpeaker::~SdlSpeaker() {
  if (device_ == 0) return;
  const QuietStandardError quiet;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::int64_t SdlSpeaker::samplesIn(std::int64_t micros) const {
  const std::int64_t scaled = micros * synth_.sampleRate();
  // Rounded to the nearest sample, halves away from zero, so that equal durations always
  // give equal lengths.
  return (scaled >= 0 ? scaled + 500000 : scaled - 500000) / 1000000;
}

void SdlSpeaker::play(int frequency, std::int64_t startMicros, std::int64_t durationMicros) {
  const std::int64_t length = samplesIn(durationMicros);
  if (length <= 0) return;
  SDL_LockAudioDevice(device_);
  const std::int64_t start = chained_ && startMicros - lastEndMicros_ <= kJoinToleranceMicros
                                 ? lastEndSample_
                                 : anchorSample_ + lead_ + samplesIn(startMicros - anchorMicros_);
  if (const auto placed = synth_.queue(frequency, start, length)) {
    chained_ = true;
    lastEndMicros_ = startMicros + durationMicros;
    lastEndSample_ = *placed + length;
  }
  SDL_UnlockAudioDevice(device_);
}

void SdlSpeaker::stop() {
  SDL_LockAudioDevice(device_);
  synth_.stop();
  chained_ = false;
  SDL_UnlockAudioDevice(device_);
}

void SdlSpeaker::fill(void* self, unsigned char* stream, int bytes) {
  auto& speaker = *static_cast<SdlSpeaker*>(self);
  speaker.anchorMicros_ = monotonicMicros();
  speaker.anchorSample_ = speaker.synth_.position();
  // SDL hands over a buffer aligned for the format it was asked for.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): SDL's buffer holds 16-bit samples
  speaker.synth_.render(reinterpret_cast<std::int16_t*>(stream),
                        static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

}  // namespace nova
