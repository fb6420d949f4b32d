// The game's sound: each tone a square wave scheduled on the audio clock at the tone's start
// and stop on the page's timeline, with the synthesiser's short ramps, about -15 dB; a tone
// that starts exactly where the one before ends carries on the same wave at full gain, as the
// synthesiser does. The audio clock sleeps while nothing sounds, so that a page left waiting
// costs nothing; tones that come meanwhile wait for it to wake, keeping their spacing.

const RAMP = 0.0015;
const PEAK = 6000 / 32768;
const LEAD = 0.03;  // how far ahead of the audio clock the first tone is scheduled
const BELL_HZ = 800;
const BELL_SECONDS = 0.125;
const REST_MS = 2000;

export class Sound {
  // `off`: the page stays silent (?sound=off).
  constructor(off) {
    this.off = off;
    this.audio = null;
    this.offset = null;  // audio clock seconds minus timeline seconds
    this.voices = new Set();
    this.lastVoice = null;
    this.held = [];  // what is to sound once the audio clock has woken
    this.restTimer = 0;
    this.bellEnds = 0;  // audio clock seconds: a bell asked for before then is the same ring
  }

  // In a key press or a tap: browsers let audio start only there. Once it has started, it
  // may sleep and wake at any time.
  start() {
    if (this.off || this.audio) return;
    try {
      const audio = new AudioContext();
      this.audio = audio;
      this.bellEnds = 0;
      audio.addEventListener('statechange', () => this.onAudioState());
      if (audio.state === 'running') this.rest();
      else audio.resume().catch(() => {});
    } catch (error) {
      this.audio = null;
    }
  }

  bell() {
    this.whenAwake(() => {
      const audio = this.audio;
      // A burst of refused keys rings once, not once a key on top of itself.
      if (audio.currentTime < this.bellEnds) return;
      const start = audio.currentTime + 0.005;
      this.bellEnds = start + BELL_SECONDS;
      this.voice(BELL_HZ, start, this.bellEnds, RAMP);
    });
  }

  play(frequency, startMicros, durationMicros) {
    this.whenAwake(() => this.playTone(frequency, startMicros, durationMicros));
  }

  // Silence at once: what sounds fades out over one ramp, what is still to come never starts.
  stop() {
    this.lastVoice = null;
    this.held = [];
    if (!this.audio) return;
    const now = this.audio.currentTime;
    for (const { oscillator, gain } of this.voices) {
      const param = gain.gain;
      if (param.cancelAndHoldAtTime) {
        param.cancelAndHoldAtTime(now);
      } else {
        param.cancelScheduledValues(now);
        param.setValueAtTime(param.value, now);
      }
      param.linearRampToValueAtTime(0, now + RAMP);
      oscillator.stop(now + RAMP);
    }
  }

  // Between games: silence, and the audio clock asleep.
  sleep() {
    this.stop();
    clearTimeout(this.restTimer);
    this.restTimer = 0;
    if (this.running()) this.audio.suspend();
  }

  running() {
    return this.audio !== null && this.audio.state === 'running';
  }

  // Runs `sound` now, or once the sleeping audio clock has woken.
  whenAwake(sound) {
    const audio = this.audio;
    if (!audio || audio.state === 'closed') return;
    clearTimeout(this.restTimer);
    this.restTimer = 0;
    if (audio.state === 'running') {
      sound();
      return;
    }
    this.held.push(sound);
    audio.resume().catch(() => {});
  }

  onAudioState() {
    this.offset = null;
    if (this.audio.state !== 'running') return;
    const sounds = this.held;
    this.held = [];
    for (const sound of sounds) sound();
    this.rest();
  }

  // Puts the audio clock to sleep once nothing has sounded for a while.
  rest() {
    clearTimeout(this.restTimer);
    this.restTimer = 0;
    if (!this.running() || this.voices.size > 0) return;
    this.restTimer = setTimeout(() => {
      this.restTimer = 0;
      if (this.running() && this.voices.size === 0) this.audio.suspend();
    }, REST_MS);
  }

  audioTime(micros) {
    const now = this.audio.currentTime;
    if (this.offset === null) this.offset = now + LEAD - performance.now() / 1000;
    let t = micros / 1e6 + this.offset;
    if (t < now) {
      // The clocks have drifted apart, or the audio fell behind: later tones keep the gap.
      this.offset += now + LEAD - t;
      t = now + LEAD;
    }
    return t;
  }

  voice(frequency, start, end, ramp) {
    const audio = this.audio;
    const oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = frequency;
    const gain = audio.createGain();
    gain.gain.value = 0;
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(PEAK, start + ramp);
    gain.gain.setValueAtTime(PEAK, end - ramp);
    gain.gain.linearRampToValueAtTime(0, end);
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(start);
    oscillator.stop(end);
    const made = { oscillator, gain, end, fadeAt: end - ramp, endMicros: -1, long: false };
    oscillator.onended = () => {
      this.voices.delete(made);
      gain.disconnect();
      if (this.lastVoice === made) this.lastVoice = null;
      if (this.voices.size === 0) this.rest();
    };
    this.voices.add(made);
    return made;
  }

  playTone(frequency, startMicros, durationMicros) {
    if (durationMicros <= 0) return;
    const audible = frequency > 0 && 2 * frequency < this.audio.sampleRate;
    const seconds = durationMicros / 1e6;
    const previous = this.lastVoice;
    this.lastVoice = null;
    if (!audible) return;  // silence of that length
    if (previous && previous.long && previous.endMicros === startMicros && previous.end > this.audio.currentTime) {
      this.carryOn(previous, frequency, startMicros, durationMicros);
      return;
    }
    const start = this.audioTime(startMicros);
    const made = this.voice(frequency, start, start + seconds, Math.min(RAMP, seconds / 2));
    made.endMicros = startMicros + durationMicros;
    made.long = seconds > 2 * RAMP;
    this.lastVoice = made;
  }

  // A tone that starts where `previous` ends: the same wave goes on at the new frequency.
  carryOn(previous, frequency, startMicros, durationMicros) {
    const seconds = durationMicros / 1e6;
    const gain = previous.gain.gain;
    const end = previous.end + seconds;
    const ramp = Math.min(RAMP, seconds / 2);
    gain.cancelScheduledValues(previous.fadeAt);
    gain.setValueAtTime(PEAK, end - ramp);
    gain.linearRampToValueAtTime(0, end);
    previous.oscillator.frequency.setValueAtTime(frequency, previous.end);
    previous.oscillator.stop(end);
    Object.assign(previous, { end, fadeAt: end - ramp, endMicros: startMicros + durationMicros, long: seconds > 2 * RAMP });
    this.lastVoice = previous;
  }
}
