#include "platform/sdl_speaker.h"

#include <SDL.h>
#include <dlfcn.h>

#include <optional>

#include "platform/process_io.h"

namespace nova {

// The calls the speaker makes, from the library loaded at run time.
struct SdlAudio {
  decltype(&SDL_SetHint) setHint = nullptr;
  decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
  decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
  decltype(&SDL_TLSCleanup) tlsCleanup = nullptr;  // since SDL 2.0.16; may be missing
};

namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym's answer is the function's address
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

std::optional<SdlAudio> loadSdlAudio() {
  // Lazy binding: only the calls made are resolved. The library is never unloaded, as SDL
  // may leave threads and exit handlers of its own behind.
  void* library = dlopen(SdlSpeaker::kLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  SdlAudio sdl;
  const bool complete = resolve(library, "SDL_SetHint", sdl.setHint) &&
                        resolve(library, "SDL_InitSubSystem", sdl.initSubSystem) &&
                        resolve(library, "SDL_QuitSubSystem", sdl.quitSubSystem) &&
                        resolve(library, "SDL_OpenAudioDevice", sdl.openAudioDevice) &&
                        resolve(library, "SDL_CloseAudioDevice", sdl.closeAudioDevice) &&
                        resolve(library, "SDL_PauseAudioDevice", sdl.pauseAudioDevice);
  if (!complete) return std::nullopt;
  resolve(library, "SDL_TLSCleanup", sdl.tlsCleanup);
  return sdl;
}

// Loaded by the first caller, whichever thread that is; nothing when it did not load.
const SdlAudio* sdlAudio() {
  static const std::optional<SdlAudio> loaded = loadSdlAudio();
  return loaded ? &*loaded : nullptr;
}

constexpr int kPreferredRate = 48000;
constexpr int kBufferSamples = 512;
constexpr std::int64_t kLeadMarginMicros = 10000;
// The console starts a tone after sleeping until the previous one ends, and the sleep overshoots
// a little. A gap shorter than a fade out and back in cannot be rendered as silence without a
// click anyway, so such a tone is joined to its predecessor.
constexpr std::int64_t kJoinToleranceMicros = 3000;

}  // namespace

bool SdlSpeaker::libraryAvailable() {
  const QuietStandardError quiet;
  return sdlAudio() != nullptr;
}

std::unique_ptr<SdlSpeaker> SdlSpeaker::open() {
  const QuietStandardError quiet;
  const SdlAudio* sdl = sdlAudio();
  if (sdl == nullptr) return nullptr;
  auto speaker = openDevice(*sdl);
  // SDL keeps data for each thread that calls it (its last error message) and frees it only for
  // threads of its own; the game opens the device on a thread that ends once it is open.
  if (sdl->tlsCleanup != nullptr) sdl->tlsCleanup();
  return speaker;
}

std::unique_ptr<SdlSpeaker> SdlSpeaker::openDevice(const SdlAudio& sdl) {
  // SDL's own SIGINT/SIGTERM handlers would take the game's signals.
  sdl.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl.setHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Novacaduceus");
  if (sdl.initSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;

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
      sdl.openAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    sdl.quitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // The device opens paused: the callback does not run until it is unpaused below.
  speaker->device_ = device;
  speaker->bufferSamples_ = obtained.samples;
  speaker->synth_ = ToneSynth(obtained.freq);
  speaker->lead_ = obtained.samples + speaker->samplesIn(kLeadMarginMicros);
  speaker->anchorMicros_ = monotonicMicros();
  sdl.pauseAudioDevice(device, 0);
  return speaker;
}

SdlSpeaker::~SdlSpeaker() {
  if (device_ == 0) return;
  {
    // Closing waits for the audio thread, which must not be asleep in the callback then.
    const std::lock_guard<std::mutex> held(lock_);
    closing_ = true;
  }
  toneQueued_.notify_all();
  const QuietStandardError quiet;
  // A device was opened, so the library is loaded.
  sdlAudio()->closeAudioDevice(device_);
  sdlAudio()->quitSubSystem(SDL_INIT_AUDIO);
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
  bool woken = false;
  {
    const std::lock_guard<std::mutex> held(lock_);
    if (asleep_) {
      // The callback renders its next buffer as soon as it wakes: that buffer starts now.
      anchorMicros_ = monotonicMicros();
      anchorSample_ = synth_.position();
      woken = true;
    }
    const std::int64_t start = chained_ && startMicros - lastEndMicros_ <= kJoinToleranceMicros
                                   ? lastEndSample_
                                   : anchorSample_ + lead_ + samplesIn(startMicros - anchorMicros_);
    if (const auto placed = synth_.queue(frequency, start, length)) {
      chained_ = true;
      lastEndMicros_ = startMicros + durationMicros;
      lastEndSample_ = *placed + length;
    }
  }
  if (woken) toneQueued_.notify_one();
}

void SdlSpeaker::stop() {
  const std::lock_guard<std::mutex> held(lock_);
  synth_.stop();
  chained_ = false;
}

void SdlSpeaker::fill(void* self, unsigned char* stream, int bytes) {
  auto& speaker = *static_cast<SdlSpeaker*>(self);
  std::unique_lock<std::mutex> held(speaker.lock_);
  if (speaker.synth_.idle() && !speaker.closing_) {
    speaker.asleep_ = true;
    speaker.toneQueued_.wait(held, [&speaker] { return !speaker.synth_.idle() || speaker.closing_; });
    speaker.asleep_ = false;
  }
  speaker.anchorMicros_ = monotonicMicros();
  speaker.anchorSample_ = speaker.synth_.position();
  // SDL hands over a buffer aligned for the format it was asked for.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): SDL's buffer holds 16-bit samples
  speaker.synth_.render(reinterpret_cast<std::int16_t*>(stream),
                        static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

}  // namespace nova
