// One instance of the game's module (novacaduceus.js and .wasm) and the games it runs: the
// doors it calls (src/platform/web/library.js, handed in as Module.page), its timers, the wait
// that a key ends, and the keys and pastes written into it. All of it is this instance's
// alone. Once stopped (the module failed), its timers are cancelled, so that its suspended
// game never goes on, and whatever it still calls is ignored.

import { VERDICTS, WAITS } from './page_contract.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The text of a C string of the module's.
const textAt = (nova, at) => decoder.decode(nova.HEAPU8.subarray(at, nova.HEAPU8.indexOf(0, at)));

// Writes the byte strings one after another into the module's inbox; returns their lengths.
export function toInbox(nova, parts) {
  const total = parts.reduce((sum, p) => sum + p.length, 0);
  const at = nova._novaInbox(total);
  let offset = 0;
  for (const p of parts) {
    nova.HEAPU8.set(p, at + offset);
    offset += p.length;
  }
  return parts.map((p) => p.length);
}

export class GameInstance {
  // `view`: { screen, mirror, sound, replayBar }, which the doors draw, tell, sound and show
  // a replay's place through;
  // `onFailed(instance, error)`: a fault in the module.
  constructor(view, onFailed) {
    this.view = view;
    this.onFailed = onFailed;
    this.nova = null;  // the module, once loaded
    this.stopped = false;
    this.wake = null;  // resumes the game's current wait for a key
    this.waitingFor = WAITS.nothing;
    this.outOfMemory = false;
    this.timers = new Set();
    this.doors = this.makeDoors();
  }

  load() {
    return createNova({ page: this.doors, onAbort: () => {} }).then((module) => {
      this.nova = module;
    });
  }

  loaded() {
    return this.nova !== null && !this.stopped;
  }

  // Runs a call into the module; a fault in it (an abort, a C++ exception) stops the
  // instance and ends the game with a message.
  call(into) {
    if (this.stopped || !this.nova) return 0;
    try {
      return into(this.nova);
    } catch (error) {
      this.onFailed(this, error);
      return 0;
    }
  }

  // A game from its title; the promise settles when it ends.
  run() {
    this.wake = null;
    this.waitingFor = WAITS.nothing;
    return this.nova.ccall('novaRun', 'number', [], [], { async: true });
  }

  // The recording of the game that runs or ran last, as it stands: a copy of its bytes, or
  // null once the module has failed.
  recording() {
    if (!this.loaded()) return null;
    return this.call((nova) => {
      const size = nova._novaRecordingSize();
      const at = nova._novaRecordingData();
      return nova.HEAPU8.slice(at, at + size);
    });
  }

  // Hands the module a recording to replay; in one line what is wrong with it, or ''.
  loadReplay(bytes) {
    return this.call((nova) => {
      nova.HEAPU8.set(bytes, nova._novaReplayBuffer(bytes.length));
      return textAt(nova, nova._novaLoadReplay());
    });
  }

  // The recording loaded, replayed at its pace; the promise settles when the replay ends.
  replay() {
    this.wake = null;
    this.waitingFor = WAITS.nothing;
    return this.nova.ccall('novaReplay', 'number', [], [], { async: true });
  }

  // The replay goes to `millis` into its recording.
  seek(millis) {
    this.call((nova) => {
      nova._novaSeek(millis);
      this.keysArrived();
    });
  }

  // Where the last replay left its recording, when it was not the recording's end; or ''.
  replayProblem() {
    return this.loaded() ? this.call((nova) => textAt(nova, nova._novaReplayProblem())) : '';
  }

  // A key by its KeyboardEvent names; returns what the module answers.
  key(key, code, modifiers) {
    if (!this.loaded()) return VERDICTS.key;
    return this.call((nova) => {
      const [keyLength, codeLength] = toInbox(nova, [encoder.encode(key), encoder.encode(code)]);
      const verdict = nova._novaKey(keyLength, codeLength, modifiers);
      if (verdict !== VERDICTS.notOurs) this.keysArrived();
      return verdict;
    });
  }

  paste(text) {
    this.call((nova) => {
      const [length] = toInbox(nova, [encoder.encode(text)]);
      nova._novaPaste(length);
      this.keysArrived();
    });
  }

  // Keys have come for the game: its wait ends now rather than at its timeout.
  keysArrived() {
    const go = this.wake;
    this.wake = null;
    if (go) queueMicrotask(go);
  }

  // For good: nothing of this module runs or reaches the page any more. True the first time.
  stop() {
    if (this.stopped) return false;
    this.stopped = true;
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
    this.wake = null;
    this.nova = null;
    return true;
  }

  later(millis, call) {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      call();
    }, Math.ceil(millis));
    this.timers.add(timer);
    return timer;
  }

  // What the module calls.
  makeDoors() {
    const { screen, mirror, sound, replayBar } = this.view;
    // The game goes on from a wait.
    const resume = (wakeUp) => this.call(() => wakeUp());
    return {
      palette: (list) => {
        if (!this.stopped) screen.palette(list);
      },
      present: (changes, border, cursorRow, cursorCol, cursorShape) => {
        if (this.stopped) return;
        screen.present(changes, border, cursorRow, cursorCol, cursorShape);
        mirror.presented(screen.cells.takeChangedRows(), border, screen.cursorPlace());
      },
      waitForKey: (millis, wakeUp) => {
        if (this.stopped) return;
        let done = false;
        const go = () => {
          if (done) return;
          done = true;
          clearTimeout(timer);
          this.timers.delete(timer);
          if (this.wake === go) this.wake = null;
          resume(wakeUp);
        };
        const timer = this.later(millis, go);
        this.wake = go;
      },
      sleep: (millis, wakeUp) => {
        if (!this.stopped) this.later(millis, () => resume(wakeUp));
      },
      expect: (what) => {
        if (!this.stopped) this.waitingFor = what;
      },
      outOfMemory: () => {
        this.outOfMemory = true;
      },
      bell: () => {
        if (!this.stopped) sound.bell();
      },
      play: (frequency, startMicros, durationMicros) => {
        if (!this.stopped) sound.play(frequency, startMicros, durationMicros);
      },
      stop: () => {
        if (!this.stopped) sound.stop();
      },
      replayState: (position, length, speed, paused) => {
        if (!this.stopped) replayBar.update({ position, length, speed, paused });
      },
    };
  }
}
