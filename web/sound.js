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

// `off`: the page stays silent (?sound=off).
export function createSound(off) {
  let audio = null;
  let offset = null;  // audio clock seconds minus timeline seconds
  const voices = new Set();
  let lastVoice = null;
  let held = [];
  let restTimer = 0;
  let bellEnds = 0;  // audio clock seconds: a bell asked for before then is the same ring

  function running() {
    return audio !== null && audio.state === 'running';
  }

  // Runs `sound` now, or once the sleeping audio clock has woken.
  function whenAwake(sound) {
    if (!audio || audio.state === 'closed') return;
    clearTimeout(restTimer);
    restTimer = 0;
    if (audio.state === 'running') {
      sound();
      return;
    }
    held.push(sound);
    audio.resume().catch(() => {});
  }

  function onAudioState() {
    offset = null;
    if (audio.state !== 'running') return;
    const sounds = held;
    held = [];
    for (const sound of sounds) sound();
    rest();
  }

  // Puts the audio clock to sleep once nothing has sounded for a while.
  function rest() {
    clearTimeout(restTimer);
    restTimer = 0;
    if (!running() || voices.size > 0) return;
    restTimer = setTimeout(() => {
      restTimer = 0;
      if (running() && voices.size === 0) audio.suspend();
    }, REST_MS);
  }

  function audioTime(micros) {
    const now = audio.currentTime;
    if (offset === null) offset = now + LEAD - performance.now() / 1000;
    let t = micros / 1e6 + offset;
    if (t < now) {
      // The clocks have drifted apart, or the audio fell behind: later tones keep the gap.
      offset += now + LEAD - t;
      t = now + LEAD;
    }
    return t;
  }

  function voice(frequency, start, end, ramp) {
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
      voices.delete(made);
      gain.disconnect();
      if (lastVoice === made) lastVoice = null;
      if (voices.size === 0) rest();
    };
    voices.add(made);
    return made;
  }

  function playTone(frequency, startMicros, durationMicros) {
    if (durationMicros <= 0) return;
    const audible = frequency > 0 && 2 * frequency < audio.sampleRate;
    const seconds = durationMicros / 1e6;
    const previous = lastVoice;
    lastVoice = null;
    if (!audible) return;  // silence of that length
    if (previous && previous.long && previous.endMicros === startMicros && previous.end > audio.currentTime) {
      const gain = previous.gain.gain;
      const end = previous.end + seconds;
      const ramp = Math.min(RAMP, seconds / 2);
      gain.cancelScheduledValues(previous.fadeAt);
      gain.setValueAtTime(PEAK, end - ramp);
      gain.linearRampToValueAtTime(0, end);
      previous.oscillator.frequency.setValueAtTime(frequency, previous.end);
      previous.oscillator.stop(end);
      Object.assign(previous, { end, fadeAt: end - ramp, endMicros: startMicros + durationMicros,
                                long: seconds > 2 * RAMP });
      lastVoice = previous;
      return;
    }
    const start = audioTime(startMicros);
    const made = voice(frequency, start, start + seconds, Math.min(RAMP, seconds / 2));
    made.endMicros = startMicros + durationMicros;
    made.long = seconds > 2 * RAMP;
    lastVoice = made;
  }

  return {
    // In a key press or a tap: browsers let audio start only there. Once it has started, it
    // may sleep and wake at any time.
    start() {
      if (off || audio) return;
      try {
        audio = new AudioContext();
        bellEnds = 0;
        audio.addEventListener('statechange', onAudioState);
        if (audio.state === 'running') rest();
        else audio.resume().catch(() => {});
      } catch (error) {
        audio = null;
      }
    },

    bell() {
      whenAwake(() => {
        // A burst of refused keys rings once, not once a key on top of itself.
        if (audio.currentTime < bellEnds) return;
        const start = audio.currentTime + 0.005;
        bellEnds = start + BELL_SECONDS;
        voice(BELL_HZ, start, bellEnds, RAMP);
      });
    },

    play(frequency, startMicros, durationMicros) {
      whenAwake(() => playTone(frequency, startMicros, durationMicros));
    },

    // Silence at once: what sounds fades out over one ramp, what is still to come never starts.
    stop() {
      lastVoice = null;
      held = [];
      if (!audio) return;
      const now = audio.currentTime;
      for (const { oscillator, gain } of voices) {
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
    },

    // Between games: silence, and the audio clock asleep.
    sleep() {
      this.stop();
      clearTimeout(restTimer);
      restTimer = 0;
      if (running()) audio.suspend();
    },
  };
}
