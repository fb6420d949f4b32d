#include "platform/speaker_choice.h"

#include <strings.h>

#include <cstdlib>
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

}  // namespace nova
