// The browser test's window into the page, put into it before its own scripts
// (page.evaluateOnNewDocument(pageHook)) and never part of build/web: window.novaTest, from
// the doors of each module the page makes (what it presented, the tones it played) and from
// the page's document (what the live region took, whether the end screen shows).
//
//   frames, firstScreen(), screen()     the presents, the first screen and the screen now, as
//                                       { chars, text, fg, bg, blink, border, cursor }
//   screens, digest                     how many distinct screens were presented in turn since
//                                       the last game began, and their digest, as --check counts
//                                       and digests them (replay::ScreenDigest)
//   tones                               the last tones played: { frequency, startMicros, durationMicros }
//   said()                              every line the live region took, in order
//   state, exitStatus                   'running' or 'ended'; the status of the game that ended
//   pixelsUnlikeRedraw()                the canvases' pixels unlike a fresh screen's drawing of the cells
//   exhaustMemory()                     the next key asks the module for more memory than it has

// The names of the hook, which the page as built must not hold.
export const hookNames = ['novaTest', 'pixelsUnlikeRedraw', 'exhaustMemory', 'firstScreen', 'novaType'];

// Runs in the page, on its own: nothing from outside this function reaches it.
export function pageHook() {
  const COLS = 80;
  const ROWS = 25;
  const KEPT_TONES = 256;
  const SHIFT = 1 << 19;
  const SHAPES = ['hidden', 'overwrite', 'insert'];
  const words = new Uint32Array(COLS * ROWS).fill(7 << 11 | 32 << 24);
  const glyphs = new Uint32Array(COLS * ROWS).fill(32);
  const shown = { border: 0, cursor: { row: 1, col: 1, shape: 0 }, palette: null };
  const said = [];
  let first = null;
  let exhausting = false;
  // ScreenDigest's 64-bit FNV-1a: each screen's own over its cells, border and cursor, and
  // the digest over those of the screens in turn, a screen shown again unchanged not counted.
  const FNV_PRIME = 0x100000001b3n;
  const FNV_START = 0xcbf29ce484222325n;
  const LOW_64 = (1n << 64n) - 1n;
  const mix = (hash, byte) => ((hash ^ BigInt(byte & 0xff)) * FNV_PRIME) & LOW_64;
  const digest = { hash: FNV_START, screens: 0, last: null };
  function digestScreen() {
    let frame = FNV_START;
    for (let i = 0; i < COLS * ROWS; ++i) {
      const w = words[i];
      frame = mix(frame, w >>> 24);
      frame = mix(frame, ((w >>> 11) & 15) | (((w >>> 15) & 7) << 4));
      frame = mix(frame, (w >>> 18) & 1);
    }
    const { border, cursor } = shown;
    frame = mix(frame, border);
    frame = mix(frame, cursor.shape);
    if (cursor.shape !== 0) {
      frame = mix(frame, cursor.row);
      frame = mix(frame, cursor.col);
    }
    if (digest.screens > 0 && frame === digest.last) return;
    digest.last = frame;
    digest.screens += 1;
    for (let shift = 0n; shift < 64n; shift += 8n) digest.hash = mix(digest.hash, Number((frame >> shift) & 0xffn));
  }

  function snapshot() {
    const grid = (of) => Array.from({ length: ROWS }, (_, r) => Array.from(words.subarray(r * COLS, (r + 1) * COLS), of));
    return {
      chars: grid((w) => w >>> 24),
      text: Array.from({ length: ROWS }, (_, r) => String.fromCodePoint(...glyphs.subarray(r * COLS, (r + 1) * COLS))),
      fg: grid((w) => (w >>> 11) & 15),
      bg: grid((w) => (w >>> 15) & 7),
      blink: grid((w) => ((w >>> 18) & 1) === 1),
      border: shown.border,
      cursor: { ...shown.cursor, shape: SHAPES[shown.cursor.shape] },
    };
  }

  const hook = {
    frames: 0,
    tones: [],
    exitStatus: undefined,
    get state() {
      const again = document.getElementById('again');
      return again && !again.hidden ? 'ended' : 'running';
    },
    screen: snapshot,
    firstScreen: () => first,
    get screens() {
      return digest.screens;
    },
    get digest() {
      return digest.hash.toString(16).padStart(16, '0');
    },
    said: () => said.slice(),
    exhaustMemory() {
      exhausting = true;
      const key = { key: 'x', code: 'KeyX', bubbles: true, cancelable: true };
      document.getElementById('console').dispatchEvent(new KeyboardEvent('keydown', key));
    },
    pixelsUnlikeRedraw,
  };
  window.novaTest = hook;

  // Each module's doors, as the page hands them in, seen on their way.
  function watchDoors(page) {
    return {
      ...page,
      palette(list) {
        shown.palette = Array.from(list);
        page.palette(list);
      },
      present(changes, border, cursorRow, cursorCol, cursorShape) {
        for (let k = 0; k < changes.length; k += 2) {
          const at = changes[k] & 0x7ff;
          if (changes[k] & SHIFT) {
            // Cells at..last-1 take what their right neighbours showed (src/platform/web/screen_changes.h).
            const last = changes[k + 1];
            words.copyWithin(at, at + 1, last + 1);
            glyphs.copyWithin(at, at + 1, last + 1);
            continue;
          }
          words[at] = changes[k];
          glyphs[at] = changes[k + 1];
        }
        const was = shown.cursor;
        const same = changes.length === 0 && border === shown.border && cursorShape === was.shape &&
          (cursorShape === 0 || (cursorRow === was.row && cursorCol === was.col));
        Object.assign(shown, { border, cursor: { row: cursorRow, col: cursorCol, shape: cursorShape } });
        if (!same || digest.screens === 0) digestScreen();
        hook.frames += 1;
        if (hook.frames === 1) first = snapshot();
        page.present(changes, border, cursorRow, cursorCol, cursorShape);
      },
      play(frequency, startMicros, durationMicros) {
        hook.tones.push({ frequency, startMicros, durationMicros });
        if (hook.tones.length > KEPT_TONES) hook.tones.splice(0, hook.tones.length - KEPT_TONES);
        page.play(frequency, startMicros, durationMicros);
      },
    };
  }

  // The module as made: its runs' exit status and screens (a game's or a replay's), and an
  // inbox that exhaustMemory() makes ask for more than there is.
  function watchModule(module) {
    const ccall = module.ccall;
    module.ccall = (name, ...rest) => {
      const run = name === 'novaRun' || name === 'novaReplay';
      // Its first screens come before the call returns.
      if (run) Object.assign(digest, { hash: FNV_START, screens: 0, last: null });
      const result = ccall(name, ...rest);
      if (run) {
        hook.exitStatus = undefined;
        Promise.resolve(result).then((status) => (hook.exitStatus = status), () => {});
      }
      return result;
    };
    // The module puts its exports in place at their first call: the wrapper stays in front.
    let inbox = module._novaInbox;
    const asked = (size) => {
      if (!exhausting) return inbox(size);
      exhausting = false;
      return inbox(0x7fffffff);
    };
    Object.defineProperty(module, '_novaInbox', { get: () => asked, set: (made) => (inbox = made) });
    return module;
  }

  // novacaduceus.js defines createNova as a global of its classic script.
  let createNova;
  Object.defineProperty(window, 'createNova', {
    configurable: true,
    get: () => createNova,
    set(made) {
      createNova = (options) => made({ ...options, page: watchDoors(options.page) }).then(watchModule);
    },
  });

  document.addEventListener('DOMContentLoaded', () => {
    const log = document.getElementById('said');
    if (!log) return;  // not the game's page (about:blank between two)
    const take = (node) => said.push(node.textContent);
    for (const node of log.children) take(node);
    new MutationObserver((records) => {
      for (const record of records) record.addedNodes.forEach(take);
    }).observe(log, { childList: true });
  });

  // How many of the canvases' pixels differ from a fresh screen's drawing of the cells as
  // the module presented them (what was drawn piecemeal, from kept glyphs, against what
  // should show), the fresh one made by the page's own screen.js at the same size.
  async function pixelsUnlikeRedraw() {
    const { Screen } = await import(new URL('screen.js', document.baseURI).href);
    const area = document.getElementById('console');
    const fresh = new Screen(document.createElement('div'), { clientWidth: area.clientWidth, clientHeight: area.clientHeight }, () => hook.state === 'running');
    fresh.palette(shown.palette);
    fresh.layout();
    const all = new Uint32Array(2 * COLS * ROWS);
    for (let i = 0; i < COLS * ROWS; ++i) {
      all[2 * i] = (words[i] & ~0x7ff) | i;
      all[2 * i + 1] = glyphs[i];
    }
    const { row, col, shape } = shown.cursor;
    fresh.present(all, shown.border, row, col, shape);
    clearTimeout(fresh.blinkTimer);
    const pixels = (canvas) => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const drawn = [...document.querySelectorAll('#screen canvas')].map(pixels);
    const redrawn = fresh.bands.map(({ canvas }) => pixels(canvas));
    let count = 0;
    redrawn.forEach((want, k) => {
      const got = drawn[k];
      for (let p = 0; p < want.length; p += 4) {
        if (want[p] !== got[p] || want[p + 1] !== got[p + 1] || want[p + 2] !== got[p + 2]) ++count;
      }
    });
    return count;
  }
}
