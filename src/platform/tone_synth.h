// The square wave of the console's tones, rendered sample by sample: a pure function of the
// tones queued (start and length in samples) and nothing else, so it runs without a device.
// Not thread-safe: the caller serialises queue(), stop() and render() (the audio device lock).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace nova {

class ToneSynth {
 public:
  // Pending tones beyond the one sounding. The console waits for each tone's predecessor, so a
  // handful is the most it ever needs.
  static constexpr std::size_t kQueueCapacity = 64;
  // Peak of the wave, about -15 dB below full scale: a square wave is loud.
  static constexpr std::int16_t kAmplitude = 6000;

  explicit ToneSynth(int sampleRate = 48000);

  // Queues a tone of `frequency` Hz (0, or at least half the rate: silence of that length) for
  // `length` samples from `start`. A start before what is already rendered or queued moves to
  // the later of the two, so tones never overlap. Returns the start used; nothing when the
  // queue is full or the length is not positive.
  std::optional<std::int64_t> queue(int frequency, std::int64_t start, std::int64_t length);
  // Drops every pending tone and fades the sounding one out over at most one ramp.
  void stop();
  // Writes the next `count` samples.
  void render(std::int16_t* out, std::size_t count);

  int sampleRate() const { return sampleRate_; }
  // Samples per fade, 1.5 ms: used only into and out of silence.
  int rampSamples() const { return ramp_; }
  // Samples rendered so far; the index of the next sample render() writes.
  std::int64_t position() const { return position_; }
  // Where the last queued or the sounding tone ends, never before position().
  std::int64_t queuedEnd() const;
  // Whether everything from position() on is silence until another tone is queued: no tone
  // sounds (a silent one counts as sounding) and none is waiting.
  bool idle() const { return count_ == 0 && (!current_ || position_ >= current_->end); }

 private:
  struct Tone {
    int frequency;
    std::int64_t start;
    std::int64_t end;
  };

  bool audible(int frequency) const { return frequency > 0 && 2LL * frequency < sampleRate_; }
  std::int16_t nextSample();

  int sampleRate_;
  int ramp_;
  std::array<Tone, kQueueCapacity> pending_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::optional<Tone> current_;
  std::int64_t position_ = 0;
  // One cycle is 2 × sampleRate_ units and a sample advances 2 × frequency of them, so every
  // half-period falls on the sample that exact arithmetic gives, and the phase carries on
  // unchanged when the frequency changes between back-to-back tones.
  std::int64_t phase_ = 0;
  int gain_ = 0;  // in steps of 1/ramp_
};

}  // namespace nova
