#include "platform/tone_synth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace nova {
namespace {

constexpr int kRate = 48000;
constexpr std::int64_t kClickLength = 1296;  // 0.5 ticks, 27 ms, at 48 kHz

std::vector<std::int16_t> renderNext(ToneSynth& synth, std::size_t count) {
  std::vector<std::int16_t> out(count);
  synth.render(out.data(), count);
  return out;
}

// Indices where the wave changes sign.
std::vector<std::int64_t> crossings(const std::vector<std::int16_t>& wave, std::int64_t from,
                                    std::int64_t to) {
  std::vector<std::int64_t> at;
  for (std::int64_t i = from + 1; i < to; ++i) {
    if ((wave[i - 1] > 0) != (wave[i] > 0)) at.push_back(i);
  }
  return at;
}

struct Segment {
  int frequency;
  std::int64_t length;
};

// A square wave whose phase runs on at each segment's frequency from sample 0: positive in the
// first half of every cycle. Frequencies here divide into whole samples per half-period only
// where the test says so, so the sum is kept exact in units of 1/(2 × rate) cycle.
std::vector<int> expectedSigns(const std::vector<Segment>& segments) {
  std::vector<int> signs;
  std::int64_t halfCycleUnits = 0;
  for (const Segment& segment : segments) {
    for (std::int64_t i = 0; i < segment.length; ++i) {
      signs.push_back((halfCycleUnits / kRate) % 2 == 0 ? 1 : -1);
      halfCycleUnits += 2LL * segment.frequency;
    }
  }
  return signs;
}

TEST(ToneSynth, KeyClickIsThreeBackToBackSquareWaves) {
  ToneSynth synth(kRate);
  const std::vector<Segment> click = {{300, kClickLength}, {250, kClickLength}, {200, kClickLength}};
  std::int64_t start = 0;
  for (const Segment& tone : click) {
    ASSERT_EQ(synth.queue(tone.frequency, start, tone.length), start);
    start += tone.length;
  }
  const auto wave = renderNext(synth, 3 * kClickLength + 2000);

  // No gap anywhere in the three tones, silence right after the last one.
  for (std::int64_t i = 0; i < 3 * kClickLength; ++i) ASSERT_NE(wave[i], 0) << "sample " << i;
  for (std::size_t i = 3 * kClickLength; i < wave.size(); ++i) ASSERT_EQ(wave[i], 0) << "sample " << i;

  // Within each tone every whole half-period has the tone's length in samples.
  const std::int64_t halfPeriods[] = {80, 96, 120};
  for (int t = 0; t < 3; ++t) {
    const auto at = crossings(wave, t * kClickLength, (t + 1) * kClickLength);
    ASSERT_GE(at.size(), 9u) << "tone " << t;
    for (std::size_t i = 1; i < at.size(); ++i) {
      EXPECT_EQ(at[i] - at[i - 1], halfPeriods[t]) << "tone " << t << " crossing at " << at[i];
    }
  }

  // The phase carries on across each change of frequency, which also pins each change to
  // its exact sample: one sample off moves every later crossing.
  const auto signs = expectedSigns(click);
  for (std::size_t i = 0; i < signs.size(); ++i) {
    ASSERT_EQ(wave[i] > 0 ? 1 : -1, signs[i]) << "sample " << i;
  }

  // The gain stays full from tone to tone; only the way in and out of silence is faded.
  EXPECT_EQ(std::abs(wave[kClickLength - 1]), ToneSynth::kAmplitude);
  EXPECT_EQ(std::abs(wave[kClickLength]), ToneSynth::kAmplitude);
  EXPECT_EQ(std::abs(wave[2 * kClickLength]), ToneSynth::kAmplitude);
  EXPECT_LT(std::abs(wave[0]), ToneSynth::kAmplitude / 10);
  EXPECT_LT(std::abs(wave[3 * kClickLength - 1]), ToneSynth::kAmplitude / 10);
}

TEST(ToneSynth, FadesLastOneToTwoMilliseconds) {
  for (int rate : {8000, 22050, 44100, 48000, 96000}) {
    ToneSynth synth(rate);
    EXPECT_GE(synth.rampSamples(), rate / 1000) << rate;
    EXPECT_LE(synth.rampSamples(), rate / 500) << rate;
    // The wave reaches full amplitude exactly when the fade in is over, and not before.
    synth.queue(100, 0, rate / 10);
    const auto wave = renderNext(synth, rate / 10);
    const auto ramp = synth.rampSamples();
    for (int i = 1; i < ramp; ++i) ASSERT_GT(std::abs(wave[i]), std::abs(wave[i - 1])) << rate << " " << i;
    EXPECT_EQ(std::abs(wave[ramp - 1]), ToneSynth::kAmplitude) << rate;
  }
}

// A silent tone between two sounding ones: nothing for its whole length, then the third tone
// starts on time. Frequencies the rate cannot carry are played the same way.
TEST(ToneSynth, SilentToneKeepsItsTime) {
  for (int silent : {0, kRate / 2, 30000, 32767}) {
    ToneSynth synth(kRate);
    synth.queue(300, 0, kClickLength);
    synth.queue(silent, kClickLength, kClickLength);
    synth.queue(250, 2 * kClickLength, kClickLength);
    const auto wave = renderNext(synth, 3 * kClickLength + 100);

    for (std::int64_t i = kClickLength; i < 2 * kClickLength; ++i) {
      ASSERT_EQ(wave[i], 0) << silent << " Hz, sample " << i;
    }
    EXPECT_NE(wave[kClickLength - 1], 0) << silent << " Hz: the first tone ends at its last sample";
    EXPECT_NE(wave[2 * kClickLength], 0) << silent << " Hz: the third tone starts on time";
    EXPECT_EQ(wave[3 * kClickLength], 0) << silent << " Hz";
    // Into and out of the silence the wave fades instead of jumping.
    EXPECT_LT(std::abs(wave[kClickLength - 1]), ToneSynth::kAmplitude / 10) << silent << " Hz";
    EXPECT_LT(std::abs(wave[2 * kClickLength]), ToneSynth::kAmplitude / 10) << silent << " Hz";
  }
}

TEST(ToneSynth, StopFadesTheSoundingToneOutAndDropsThePending) {
  ToneSynth synth(kRate);
  synth.queue(300, 0, kClickLength);
  synth.queue(250, kClickLength, kClickLength);
  const auto before = renderNext(synth, 500);
  ASSERT_EQ(std::abs(before.back()), ToneSynth::kAmplitude);

  synth.stop();
  const auto after = renderNext(synth, 2 * kClickLength);
  // No hard cut: the first sample after the stop is still loud, then it falls to silence
  // within two milliseconds and stays there.
  EXPECT_GT(std::abs(after[0]), ToneSynth::kAmplitude / 2);
  const std::size_t fadeEnd = 2 * kRate / 1000;
  for (std::size_t i = 1; i < fadeEnd; ++i) {
    ASSERT_LE(std::abs(after[i]), std::abs(after[i - 1])) << "sample " << i;
  }
  for (std::size_t i = fadeEnd; i < after.size(); ++i) ASSERT_EQ(after[i], 0) << "sample " << i;

  // A tone after the stop sounds again.
  const auto start = synth.queue(200, synth.position(), 100);
  ASSERT_EQ(start, synth.position());
  const auto again = renderNext(synth, 100);
  EXPECT_NE(again[0], 0);
}

TEST(ToneSynth, StopDuringSilenceEndsItAtOnce) {
  ToneSynth synth(kRate);
  synth.queue(0, 0, kClickLength);
  renderNext(synth, 10);
  synth.stop();
  EXPECT_EQ(synth.queuedEnd(), synth.position());
  EXPECT_EQ(synth.queue(300, 0, 100), synth.position());
}

TEST(ToneSynth, TonesNeverOverlapWhatIsRenderedOrQueued) {
  struct Case {
    const char* what;
    std::int64_t rendered;  // samples rendered before the second tone is queued
    std::int64_t start;
    std::int64_t expected;
  };
  // The first tone covers samples 100 to 1100.
  const Case cases[] = {
      {"in the future", 0, 2000, 2000},           {"right after", 0, 1100, 1100},
      {"inside the first", 0, 600, 1100},         {"before the first", 0, 0, 1100},
      {"in the rendered past", 1500, 1200, 1500},
  };
  for (const Case& c : cases) {
    ToneSynth synth(kRate);
    ASSERT_EQ(synth.queue(300, 100, 1000), 100);
    renderNext(synth, c.rendered);
    EXPECT_EQ(synth.queue(250, c.start, 500), c.expected) << c.what;
    EXPECT_EQ(synth.queuedEnd(), c.expected + 500) << c.what;
  }
}

// Idle exactly when nothing but silence can follow: the audio device may then sleep.
TEST(ToneSynth, IdleOnlyWhenNothingSoundsOrWaits) {
  ToneSynth synth(kRate);
  EXPECT_TRUE(synth.idle()) << "nothing queued yet";
  synth.queue(300, 100, kClickLength);
  synth.queue(0, 100 + kClickLength, 50);  // a silent tone still keeps its time
  EXPECT_FALSE(synth.idle()) << "a tone waits for its start";
  renderNext(synth, 100 + kClickLength - 1);
  EXPECT_FALSE(synth.idle()) << "the tone's last sample is still to come";
  renderNext(synth, 1);
  EXPECT_FALSE(synth.idle()) << "the silent tone follows";
  renderNext(synth, 49);
  EXPECT_FALSE(synth.idle()) << "the silent tone's last sample is still to come";
  renderNext(synth, 1);
  EXPECT_TRUE(synth.idle());
  synth.queue(250, synth.position() + 10, 10);
  EXPECT_FALSE(synth.idle());
  synth.stop();
  EXPECT_TRUE(synth.idle()) << "a stop drops the waiting tone";
}

TEST(ToneSynth, FullQueueRefusesTheTone) {
  ToneSynth synth(kRate);
  for (std::size_t i = 0; i < ToneSynth::kQueueCapacity; ++i) {
    ASSERT_TRUE(synth.queue(300, 0, 10).has_value()) << i;
  }
  EXPECT_FALSE(synth.queue(300, 0, 10).has_value());
  EXPECT_FALSE(ToneSynth(kRate).queue(300, 0, 0).has_value()) << "an empty tone";
  // Once the first has started, there is room again.
  renderNext(synth, 1);
  EXPECT_TRUE(synth.queue(300, 0, 10).has_value());
}

}  // namespace
}  // namespace nova
