// The page around the game: it loads the game's module (novacaduceus.js and .wasm), hands it
// the page's doors (the calls of src/platform/web/library.js) and runs one game after another:
// screen.js draws what the game presents, mirror.js gives it to screen readers, keys.js brings
// the player's keys, sound.js plays the tones, offline.js keeps the page for offline play.
// When a game ends, or the module fails, an end screen says so and a key starts a new game.
// Each module is an instance of its own, with its own doors, timers and waits; a module that
// has failed is stopped for good, and the next game runs in a new one.
// It keeps nothing anywhere but in memory (and the page's own files in the offline cache).
// window.novaTest shows what the game presented and played, for the browser test.

import { attachKeys, NAME_LIMIT, WAITS } from './keys.js';
import { createMirror } from './mirror.js';
import { keepOffline } from './offline.js';
import { createScreen } from './screen.js';
import { createSound } from './sound.js';

const KEPT_TONES = 256;  // the test hook's records of tones: the last ones only

const element = (id) => document.getElementById(id);
const consoleElement = element('console');
const screenElement = element('screen');
const again = element('again');
const againWhat = element('again-what');

let state = 'running';
const running = () => state === 'running';
const screen = createScreen(screenElement, consoleElement, running);
const mirror = createMirror(element('rows'), element('said'), screen);
const sound = createSound(new URLSearchParams(location.search).get('sound') === 'off');
let first = null;
let current = null;  // the instance whose game runs or ran last, while it lives
const encoder = new TextEncoder();

const hook = {
  frames: 0,
  tones: [],
  tonesPlayed: 0,
  stops: 0,
  bells: 0,
  state,
  exitStatus: undefined,
  screen: () => screen.snapshot(),
  pixelsUnlikeRedraw: () => screen.pixelsUnlikeRedraw(),
  firstScreen: () => first,
  said: () => mirror.history(),
  keys: (texts) => typeTexts(texts),
  // Asks the module for more memory than it has, as an oversized key once did.
  exhaustMemory: () => current?.call((nova) => nova._novaInbox(0x7fffffff)),
};

function setState(next) {
  state = next;
  hook.state = next;
}

// ---- An instance: one module and the games it runs ----------------------------------------

// The module's doors (what src/platform/web/library.js calls, as Module.page), its timers and
// the wait that a key ends are this instance's alone. Once stopped (the module failed), its
// timers are cancelled, so that its suspended game never goes on, and whatever it still calls
// is ignored.
function createInstance() {
  let nova = null;  // the module, once loaded
  let stopped = false;
  let wake = null;  // resumes the game's current wait for a key
  let waitingFor = WAITS.nothing;
  let outOfMemory = false;
  const timers = new Set();

  function later(millis, call) {
    const timer = setTimeout(() => {
      timers.delete(timer);
      call();
    }, Math.ceil(millis));
    timers.add(timer);
    return timer;
  }

  // Runs a call into the module; a fault in it (an abort, a C++ exception) stops the
  // instance and ends the game with a message.
  function call(into) {
    if (stopped || !nova) return 0;
    try {
      return into(nova);
    } catch (error) {
      failed(instance, error);
      return 0;
    }
  }

  // The game goes on from a wait.
  const resume = (wakeUp) => call(() => wakeUp());

  const doors = {
    palette(list) {
      if (!stopped) screen.palette(list);
    },

    present(cells, border, cursorRow, cursorCol, cursorShape) {
      if (stopped) return;
      screen.present(cells, border, cursorRow, cursorCol, cursorShape);
      mirror.presented(screen.takeChangedRows(), border, screen.cursor());
      hook.frames += 1;
      if (hook.frames === 1) first = screen.snapshot();
    },

    waitForKey(millis, wakeUp) {
      if (stopped) return;
      let done = false;
      const go = () => {
        if (done) return;
        done = true;
        clearTimeout(timer);
        timers.delete(timer);
        if (wake === go) wake = null;
        resume(wakeUp);
      };
      const timer = later(millis, go);
      wake = go;
    },

    sleep(millis, wakeUp) {
      if (!stopped) later(millis, () => resume(wakeUp));
    },

    expect(what) {
      if (!stopped) waitingFor = what;
    },

    outOfMemory() {
      outOfMemory = true;
    },

    bell() {
      if (stopped) return;
      hook.bells += 1;
      sound.bell();
    },

    play(frequency, startMicros, durationMicros) {
      if (stopped) return;
      hook.tonesPlayed += 1;
      hook.tones.push({ frequency, startMicros, durationMicros });
      if (hook.tones.length > KEPT_TONES) hook.tones.splice(0, hook.tones.length - KEPT_TONES);
      sound.play(frequency, startMicros, durationMicros);
    },

    stop() {
      if (stopped) return;
      hook.stops += 1;
      sound.stop();
    },
  };

  const instance = {
    load: () =>
      createNova({ page: doors, onAbort: () => {} }).then((module) => {
        nova = module;
      }),
    loaded: () => nova !== null && !stopped,
    call,

    // A game from its title; the promise settles when it ends.
    run() {
      wake = null;
      waitingFor = WAITS.nothing;
      return nova.ccall('novaRun', 'number', [], [], { async: true });
    },

    // Keys have come for the game: its wait ends now rather than at its timeout.
    keysArrived() {
      const go = wake;
      wake = null;
      if (go) queueMicrotask(go);
    },

    waitingFor: () => waitingFor,

    // For good: nothing of this module runs or reaches the page any more. True the first time.
    stop() {
      if (stopped) return false;
      stopped = true;
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
      wake = null;
      nova = null;
      return true;
    },

    get outOfMemory() {
      return outOfMemory;
    },
  };
  return instance;
}

// ---- Keys into the module ------------------------------------------------------------------

// Writes the texts one after another into the module's inbox; returns their byte lengths.
function toInbox(nova, parts) {
  const total = parts.reduce((sum, p) => sum + p.length, 0);
  const at = nova._novaInbox(total);
  let offset = 0;
  for (const p of parts) {
    nova.HEAPU8.set(p, at + offset);
    offset += p.length;
  }
  return parts.map((p) => p.length);
}

const game = {
  running,
  startAudio: () => sound.start(),
  waitingFor: () => (current && running() ? current.waitingFor() : WAITS.nothing),

  // A key by its KeyboardEvent names; returns what the module answers.
  key(key, code, modifiers) {
    const instance = current;
    if (!instance?.loaded()) return 1;
    return instance.call((nova) => {
      const [keyLength, codeLength] = toInbox(nova, [encoder.encode(key), encoder.encode(code)]);
      const verdict = nova._novaKey(keyLength, codeLength, modifiers);
      if (verdict !== 0) instance.keysArrived();
      return verdict;
    });
  },

  paste(text) {
    const instance = current;
    instance?.call((nova) => {
      const [length] = toInbox(nova, [encoder.encode(text)]);
      nova._novaPaste(length);
      instance.keysArrived();
    });
  },

  newGame,
};

function typeTexts(texts) {
  if (!running()) {
    newGame();
    return;
  }
  const instance = current;
  instance?.call((nova) => {
    for (const text of Array.from(texts).slice(0, 256)) {
      const bytes = Uint8Array.from(String(text).slice(0, NAME_LIMIT), (c) => c.charCodeAt(0) & 255);
      nova._novaType(toInbox(nova, [bytes])[0]);
    }
    instance.keysArrived();
  });
}

// ---- Games ---------------------------------------------------------------------------------

function startRun(instance) {
  if (instance !== current) return;
  again.hidden = true;
  setState('running');
  hook.exitStatus = undefined;
  consoleElement.focus({ preventScroll: true });
  instance.run().then(
    (status) => {
      if (instance === current) ended(status);
    },
    (error) => failed(instance, error),
  );
}

// A new game: in the instance that ran the last, or in a new one when that one failed.
function newGame() {
  if (state === 'starting') return;
  if (current) {
    startRun(current);
    return;
  }
  setState('starting');
  const instance = createInstance();
  current = instance;
  instance.load().then(
    () => startRun(instance),
    (error) => failed(instance, error),
  );
}

// The game is over: nothing of it runs any more (no wait, no timer, no sound) until a key
// starts the next one.
function ended(status, what = 'The game has ended.') {
  if (state === 'ended') return;
  setState('ended');
  hook.exitStatus = status;
  screen.scheduleBlink();
  screen.redrawAll();
  sound.sleep();
  againWhat.textContent = what;
  again.hidden = false;
  mirror.announce(what + ' Press any key for a new game.');
}

// The instance's module failed (it ran out of memory, or met an error of its own): it is
// stopped, and the next game runs in a new one. Told once.
function failed(instance, error) {
  if (!instance.stop()) return;
  if (instance !== current) return;
  current = null;
  const text = String(error && error.message ? error.message : error);
  const why = instance.outOfMemory || /OOM|memory/i.test(text) ? 'it ran out of memory' : 'it met an error';
  setState('running');  // so that ended() goes through once
  ended(undefined, `The game stopped: ${why}.`);
}

attachKeys(
  {
    consoleElement,
    screenElement,
    keypad: element('keypad'),
    leave: element('leave'),
    help: element('help'),
    again,
  },
  game,
);
new ResizeObserver(() => screen.layout()).observe(consoleElement);
document.addEventListener('visibilitychange', () => screen.scheduleBlink());
window.novaTest = hook;
screen.layout();
newGame();
keepOffline();
