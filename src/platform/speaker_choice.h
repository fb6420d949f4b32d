// Picks the game's speaker from the NOVACADUCEUS_SOUND setting: the audio device, silence, or
// the terminal's bell. Whatever is picked, the console keeps the same timing.
#pragma once

#include <functional>
#include <memory>

#include "console/devices.h"

namespace nova {

enum class SoundSetting {
  On,    // the audio device when one opens, else silence (the default)
  Off,   // silence
  Bell,  // the terminal's bell once per tone
};

// "on", "off" or "bell" in any case; anything else, or no value, is On.
SoundSetting soundSettingFrom(const char* value);

// The speaker for `setting`. `ringBell` rings the terminal's bell; it is called once per
// Speaker::play in the Bell setting and never otherwise. Without SDL built in, On is silent.
std::unique_ptr<Speaker> makeSpeaker(SoundSetting setting, std::function<void()> ringBell);
// The same, for the setting in the environment variable NOVACADUCEUS_SOUND.
std::unique_ptr<Speaker> makeSpeaker(std::function<void()> ringBell);

}  // namespace nova
