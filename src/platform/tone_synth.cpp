#include "platform/tone_synth.h"

#include <algorithm>

namespace nova {

ToneSynth::ToneSynth(int sampleRate)
    : sampleRate_(std::max(sampleRate, 1)), ramp_(std::max(1, (sampleRate_ * 3 + 1000) / 2000)) {}

std::int64_t ToneSynth::queuedEnd() const {
  std::int64_t end = position_;
  if (current_) end = std::max(end, current_->end);
  if (count_ > 0) end = std::max(end, pending_[(head_ + count_ - 1) % kQueueCapacity].end);
  return end;
}

std::optional<std::int64_t> ToneSynth::queue(int frequency, std::int64_t start, std::int64_t length) {
  if (length <= 0 || count_ == kQueueCapacity) return std::nullopt;
  start = std::max(start, queuedEnd());
  pending_[(head_ + count_) % kQueueCapacity] = Tone{frequency, start, start + length};
  ++count_;
  return start;
}

void ToneSynth::stop() {
  count_ = 0;
  if (!current_) return;
  // The gain falls one step a sample and the last sample keeps one step, as at a tone's end.
  const std::int64_t fadeEnd = position_ + (audible(current_->frequency) ? std::max(gain_ - 1, 0) : 0);
  current_->end = std::min(current_->end, fadeEnd);
}

void ToneSynth::render(std::int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = nextSample();
}

std::int16_t ToneSynth::nextSample() {
  if (current_ && position_ >= current_->end) current_.reset();
  if (!current_ && count_ > 0 && pending_[head_].start <= position_) {
    current_ = pending_[head_];
    head_ = (head_ + 1) % kQueueCapacity;
    --count_;
  }

  std::int16_t sample = 0;
  if (current_ && audible(current_->frequency)) {
    // Full gain runs on into a sounding tone that starts where this one ends; otherwise the
    // gain is down to its last step on the tone's last sample, and the next sample is silent.
    const bool carriesOn =
        count_ > 0 && pending_[head_].start == current_->end && audible(pending_[head_].frequency);
    const std::int64_t cap = carriesOn ? ramp_ : std::min<std::int64_t>(ramp_, current_->end - position_);
    gain_ = static_cast<int>(std::min<std::int64_t>(gain_ + 1, cap));
    const int level = static_cast<int>(static_cast<std::int64_t>(kAmplitude) * gain_ / ramp_);
    sample = static_cast<std::int16_t>(phase_ < sampleRate_ ? level : -level);
    phase_ += 2LL * current_->frequency;
    if (phase_ >= 2LL * sampleRate_) phase_ -= 2LL * sampleRate_;
  } else {
    // Silence: the next tone out of it starts its wave afresh.
    gain_ = 0;
    phase_ = 0;
  }
  ++position_;
  return sample;
}

}  // namespace nova
