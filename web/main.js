// The page around the game: it loads the game's module (novacaduceus.js and .wasm), hands it
// the page's doors (the calls of src/platform/web/library.js) and runs one game after another:
// screen.js draws what the game presents, mirror.js gives it to screen readers, keys.js brings
// the player's keys, sound.js plays the tones, offline.js keeps the page for offline play.
// When a game ends, or the module fails, an end screen says so and a key starts a new game.
// It keeps nothing anywhere but in memory (and the page's own files in the offline cache).
// window.novaTest shows what the game presented and played, for the browser test.

import { attachKeys, NAME_LIMIT } from './keys.js';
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
let nova = null;  // the module, while it lives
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
  exhaustMemory: () => guarded(() => nova._novaInbox(0x7fffffff)),
};

function setState(next) {
  state = next;
  hook.state = next;
}

// ---- What the game calls (src/platform/web/library.js) ------------------------------------

let wake = null;  // resumes the game's current wait for a key

// The game goes on from a wait; a fault it meets on the way ends it here.
function resumeGame(wakeUp) {
  guarded(wakeUp);
}

const page = {
  palette(list) {
    screen.palette(list);
  },

  present(cells, border, cursorRow, cursorCol, cursorShape) {
    screen.present(cells, border, cursorRow, cursorCol, cursorShape);
    mirror.presented(screen.takeChangedRows(), border, screen.cursor());
    hook.frames += 1;
    if (hook.frames === 1) first = screen.snapshot();
  },

  waitForKey(millis, wakeUp) {
    let done = false;
    const resume = () => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      if (wake === resume) wake = null;
      resumeGame(wakeUp);
    };
    const timer = setTimeout(resume, Math.ceil(millis));
    wake = resume;
  },

  sleep(millis, wakeUp) {
    setTimeout(() => resumeGame(wakeUp), Math.ceil(millis));
  },

  bell() {
    hook.bells += 1;
    sound.bell();
  },

  play(frequency, startMicros, durationMicros) {
    hook.tonesPlayed += 1;
    hook.tones.push({ frequency, startMicros, durationMicros });
    if (hook.tones.length > KEPT_TONES) hook.tones.splice(0, hook.tones.length - KEPT_TONES);
    sound.play(frequency, startMicros, durationMicros);
  },

  stop() {
    hook.stops += 1;
    sound.stop();
  },
};

// Keys have come for the game: its wait ends now rather than at its timeout.
function keysArrived() {
  const resume = wake;
  wake = null;
  if (resume) queueMicrotask(resume);
}

// ---- Keys into the module ------------------------------------------------------------------

// Writes the texts one after another into the module's inbox; returns their byte lengths.
function toInbox(parts) {
  const total = parts.reduce((sum, p) => sum + p.length, 0);
  const at = nova._novaInbox(total);
  let offset = 0;
  for (const p of parts) {
    nova.HEAPU8.set(p, at + offset);
    offset += p.length;
  }
  return parts.map((p) => p.length);
}

// Runs a call into the module; a fault in it (an abort) ends the game with a message.
function guarded(call) {
  try {
    return call();
  } catch (error) {
    failed(error);
    return 0;
  }
}

const game = {
  running,
  startAudio: () => sound.start(),

  // A key by its KeyboardEvent names; returns what the module answers.
  key(key, code, modifiers) {
    if (!nova) return 1;
    return guarded(() => {
      const [keyLength, codeLength] = toInbox([encoder.encode(key), encoder.encode(code)]);
      const verdict = nova._novaKey(keyLength, codeLength, modifiers);
      if (verdict !== 0) keysArrived();
      return verdict;
    });
  },

  paste(text) {
    guarded(() => {
      const [length] = toInbox([encoder.encode(text)]);
      nova._novaPaste(length);
      keysArrived();
    });
  },

  newGame,
};

function typeTexts(texts) {
  if (!running()) {
    newGame();
    return;
  }
  guarded(() => {
    for (const text of Array.from(texts).slice(0, 256)) {
      const bytes = Uint8Array.from(String(text).slice(0, NAME_LIMIT), (c) => c.charCodeAt(0) & 255);
      nova._novaType(toInbox([bytes])[0]);
    }
    keysArrived();
  });
}

// ---- Games ---------------------------------------------------------------------------------

function startRun() {
  again.hidden = true;
  setState('running');
  hook.exitStatus = undefined;
  consoleElement.focus({ preventScroll: true });
  nova.ccall('novaRun', 'number', [], [], { async: true }).then(ended, failed);
}

// A new game: in the module that ran the last, or in a new one when that one failed.
function newGame() {
  if (state === 'starting') return;
  if (nova) {
    startRun();
    return;
  }
  setState('starting');
  loadModule().then(startRun, failed);
}

// The game is over: nothing of it runs any more (no wait, no timer, no sound) until a key
// starts the next one.
function ended(status, what = 'The game has ended.') {
  if (state === 'ended') return;
  setState('ended');
  hook.exitStatus = status;
  wake = null;
  screen.scheduleBlink();
  screen.redrawAll();
  sound.sleep();
  againWhat.textContent = what;
  again.hidden = false;
  mirror.announce(what + ' Press any key for a new game.');
}

// The module failed (it ran out of memory, or met an error of its own): it is dropped, and
// the next game runs in a new one.
function failed(error) {
  if (!nova && state === 'ended') return;  // told already
  nova = null;
  const text = String(error && error.message ? error.message : error);
  const why = /OOM|memory/i.test(text) ? 'it ran out of memory' : 'it met an error';
  setState('running');  // so that ended() goes through once
  ended(undefined, `The game stopped: ${why}.`);
}

function loadModule() {
  return createNova({ page, onAbort: () => {} }).then((module) => {
    nova = module;
  });
}

attachKeys(
  { consoleElement, screenElement, keypad: element('keypad'), leave: element('leave'), again },
  game,
  screen,
);
new ResizeObserver(() => screen.layout()).observe(consoleElement);
document.addEventListener('visibilitychange', () => screen.scheduleBlink());
window.novaTest = hook;
screen.layout();
loadModule().then(startRun, failed);
keepOffline();
