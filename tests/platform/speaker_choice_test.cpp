/*
 * Checks how text becomes a sound setting and which speaker each setting yields, with a counter in
 * the bell callback showing whether a tone rang. The makeSpeaker overload that takes only the
 * callback reads the setting from the environment, so its test sets the variable first.
 */
#include "platform/speaker_choice.h"

#include <gtest/gtest.h>

#include "platform/scoped_env.h"
#include "platform/silent_speaker.h"

namespace nova {
namespace {

using test::ScopedEnv;

TEST(SoundSetting, ReadsOnOffAndBellAndDefaultsToOn) {
  struct Case {
    const char* value;
    SoundSetting expected;
  };
  // Letter case is ignored but spaces are not trimmed: "OFF" gives Off, while "off " matches
  // nothing and falls back to On, as "loud" does.
  const Case cases[] = {
      {nullptr, SoundSetting::On},  {"", SoundSetting::On},     {"on", SoundSetting::On},
      {"off", SoundSetting::Off},   {"OFF", SoundSetting::Off}, {"bell", SoundSetting::Bell},
      {"Bell", SoundSetting::Bell}, {"loud", SoundSetting::On}, {"off ", SoundSetting::On},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(soundSettingFrom(c.value), c.expected) << (c.value ? c.value : "(unset)");
  }
}

TEST(SpeakerChoice, OffIsSilentAndNeverRings) {
  int bells = 0;
  auto speaker = makeSpeaker(SoundSetting::Off, [&bells] { ++bells; });
  ASSERT_NE(dynamic_cast<SilentSpeaker*>(speaker.get()), nullptr);
  speaker->play(300, 0, 27000);
  EXPECT_EQ(bells, 0);
}

TEST(SpeakerChoice, BellRingsOncePerToneFromTheEnvironment) {
  ScopedEnv sound("NOVACADUCEUS_SOUND", "bell");
  int bells = 0;
  auto speaker = makeSpeaker([&bells] { ++bells; });
  ASSERT_NE(speaker, nullptr);
  speaker->play(300, 0, 27000);
  speaker->play(250, 27000, 27000);
  speaker->play(0, 54000, 27000);
  speaker->stop();
  // Three tones give three bells, so the one of frequency 0 counts too.
  EXPECT_EQ(bells, 3);
}

#ifndef NOVA_HAVE_SDL
TEST(SpeakerChoice, OnIsSilentWithoutSdl) {
  auto speaker = makeSpeaker(SoundSetting::On, [] {});
  EXPECT_NE(dynamic_cast<SilentSpeaker*>(speaker.get()), nullptr);
}
#endif

}  // namespace
}  // namespace nova
