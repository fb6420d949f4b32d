// The screen's logic without a canvas: the cells as presented (web/cells.js), shifts of
// moving credits among them, the glyph cache (web/glyph_cache.js) and the
// blink schedule (web/blink.js).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { pageModule } from './page.mjs';

const { COLS, Cells, indexOf, isShift } = await pageModule('cells.js');
const { GLYPHS_KEPT, GlyphCache } = await pageModule('glyph_cache.js');
const { BLINK_FRAMES, BlinkPhase, CURSOR_FRAMES, FRAME_MS, isOn, untilNextTurn } = await pageModule('blink.js');

// A cell's first word as the module packs it.
const word = (index, { fg = 7, bg = 0, blink = 0, byte = 32 } = {}) =>
  (index | (fg << 11) | (bg << 15) | (blink << 18) | (byte << 24)) >>> 0;

// The changes that turn row `row` from `from` into `to` (texts from column 1, in one colour
// each unless `fgs` gives a colour per column), as the module sends them: only cells that
// differ, in order of index.
function changesOf(cells, row, to, { fgs = [], blink = [] } = {}) {
  const out = [];
  for (let c = 0; c < to.length; ++c) {
    const i = row * COLS + c;
    const glyph = to.codePointAt(c);
    const look = word(i, { fg: fgs[c] ?? 7, blink: blink.includes(c) ? 1 : 0 });
    if (glyph === cells.glyphs[i] && (look >>> 11) === cells.looks[i]) continue;
    out.push(look, glyph);
  }
  return out;
}

function cellsWith(row, text, options) {
  const cells = new Cells();
  const changes = changesOf(cells, row, text, options);
  for (let k = 0; k < changes.length; k += 2) cells.store(changes[k], changes[k + 1]);
  cells.takeChangedRows();
  return cells;
}

describe('the cells', () => {
  test("a glyph's change marks its row, a colour's alone does not, and the text reads back", () => {
    const cells = new Cells();
    cells.store(word(2 * COLS + 5), 'A'.codePointAt(0));
    cells.store(word(7 * COLS, { fg: 14 }), 32);
    assert.deepEqual(cells.takeChangedRows(), [2]);
    assert.deepEqual(cells.takeChangedRows(), [], 'taken once');
    assert.equal(cells.rowText(2), ' '.repeat(5) + 'A' + ' '.repeat(74));
    assert.deepEqual([cells.fg(7 * COLS), cells.bg(7 * COLS)], [14, 0]);
  });

  test('the count of blinking cells follows their flags, set and cleared', () => {
    const cells = new Cells();
    cells.store(word(1, { blink: 1 }), 65);
    cells.store(word(2, { blink: 1 }), 66);
    cells.store(word(1, { blink: 1, fg: 4 }), 65);
    assert.equal(cells.blinking, 2);
    cells.store(word(2), 66);
    assert.equal(cells.blinking, 1);
    assert.equal(cells.blinks(1), true);
  });
});

describe('a shift', () => {
  const row = 21;
  const credits = '  ' + 'Another release from Nobody Soft.    Thanks for playing!'.padEnd(76) + '  ';
  const SHIFT = 1 << 19;
  // The words of a shift of cells first..last of `row`, then the last cell's change.
  const shiftOf = (first, last, glyph, look = {}) => [(row * COLS + first) | SHIFT, row * COLS + last, word(row * COLS + last, look), glyph];
  const apply = (cells, words) => {
    for (let k = 0; k < words.length; k += 2) {
      if (isShift(words[k])) cells.shift(indexOf(words[k]), words[k + 1]);
      else cells.store(words[k], words[k + 1]);
    }
  };

  test("moves each cell's look and glyph one to the left and marks the row once its text changed", () => {
    const cells = cellsWith(row, credits, { fgs: { 5: 14, 6: 12 } });
    apply(cells, shiftOf(2, 77, 'x'.codePointAt(0)));
    assert.equal(cells.rowText(row), '  ' + credits.slice(3, 78) + 'x' + '  ');
    assert.deepEqual([cells.fg(row * COLS + 4), cells.fg(row * COLS + 5), cells.fg(row * COLS + 6)], [14, 12, 7]);
    assert.deepEqual(cells.takeChangedRows(), [row]);
  });

  test('of cells that all show the same text changes no row (its colours alone moved)', () => {
    const cells = cellsWith(row, '  ' + 'a'.repeat(20), { fgs: { 10: 14 } });
    apply(cells, [(row * COLS + 2) | SHIFT, row * COLS + 21]);
    assert.equal(cells.fg(row * COLS + 9), 14);
    assert.deepEqual(cells.takeChangedRows(), []);
  });

  test('keeps the count of blinking cells: the first one leaves, the last one is copied', () => {
    const cells = cellsWith(row, credits, { blink: [2, 40, 77] });
    assert.equal(cells.blinking, 3);
    apply(cells, [(row * COLS + 2) | SHIFT, row * COLS + 77]);
    // Cell 2's blink has gone, 40's is at 39, and 77's is now at 76 and still at 77.
    assert.equal(cells.blinking, 3);
    assert.deepEqual([39, 76, 77].map((c) => cells.blinks(row * COLS + c)), [true, true, true]);
    apply(cells, [word(row * COLS + 77), 32]);
    assert.equal(cells.blinking, 2);
  });
});

describe('the glyph cache', () => {
  function cache() {
    const drawn = [];
    const made = new GlyphCache((code, fg, bg) => {
      const image = { code, fg, bg, closed: false, close() { this.closed = true; } };
      drawn.push(image);
      return image;
    });
    return { made, drawn };
  }

  test('each glyph in its colours is drawn once and copied after', () => {
    const { made, drawn } = cache();
    const first = made.image(65, 7, 0);
    assert.equal(made.image(65, 7, 0), first);
    assert.equal(drawn.length, 1);
  });

  test('every pair of colours is a glyph of its own', () => {
    const { made, drawn } = cache();
    const images = new Set();
    for (let fg = 0; fg < 16; ++fg) for (let bg = 0; bg < 8; ++bg) images.add(made.image(0x2665, fg, bg));
    assert.equal(images.size, 128);
    assert.ok(drawn.every((image, k) => image.fg === Math.floor(k / 8) && image.bg === k % 8));
    assert.notEqual(made.image(66, 0, 0), made.image(65, 15, 7), 'no colours of one glyph are another glyph');
  });

  test('full, it lets every image go at once and keeps the next', () => {
    const { made, drawn } = cache();
    for (let code = 0; code < GLYPHS_KEPT; ++code) made.image(code + 33, 7, 0);
    assert.ok(drawn.every((image) => !image.closed));
    const next = made.image(5000, 7, 0);
    assert.ok(drawn.slice(0, GLYPHS_KEPT).every((image) => image.closed), 'the kept images closed');
    assert.equal(made.images.size, 1);
    assert.equal(made.image(5000, 7, 0), next);
  });

  test('forgotten (new cells\' size or palette), it closes its images and draws anew', () => {
    const { made, drawn } = cache();
    const old = made.image(65, 7, 0);
    made.forget();
    assert.equal(old.closed, true);
    assert.notEqual(made.image(65, 7, 0), old);
    assert.equal(drawn.length, 2);
  });
});

describe('the blink schedule', () => {
  const frames = (n) => n * FRAME_MS;

  test('the cursor turns every 8 frames, blinking characters every 16', () => {
    assert.deepEqual([0, 7.9, 8, 15.9, 16].map((n) => isOn(frames(n), CURSOR_FRAMES)), [true, true, false, false, true]);
    assert.deepEqual([0, 15.9, 16, 31.9, 32].map((n) => isOn(frames(n), BLINK_FRAMES)), [true, true, false, false, true]);
  });

  test('the timer runs to just past the next turn of what is shown, and not at all when nothing blinks', () => {
    const cases = [
      // at frame, cursor shown, blinking cells, frames to the next turn (null: no timer)
      [0, true, 0, 8],
      [3, true, 0, 5],
      [3, true, 4, 5],
      [0, false, 4, 16],
      [20, false, 1, 12],
      [5, false, 0, null],
    ];
    for (const [at, cursor, blinking, want] of cases) {
      const wait = untilNextTurn(frames(at), cursor, blinking);
      const said = `at frame ${at}, cursor ${cursor}, ${blinking} blinking`;
      if (want === null) assert.equal(wait, null, said);
      else assert.ok(Math.abs(wait - (frames(want) + 1)) < 1e-9, `${said}: ${wait} ms`);
    }
  });

  test('blinking characters are redrawn when their phase turned since last drawn, once', () => {
    const phase = new BlinkPhase();
    assert.equal(phase.turned(frames(8), 3), false, 'the cursor\'s turn only');
    assert.equal(phase.turned(frames(16), 3), true);
    assert.equal(phase.turned(frames(24), 3), false);
    assert.equal(phase.turned(frames(32), 0), false, 'nothing blinks');
    assert.equal(phase.turned(frames(40), 3), false, 'the phase of the turn without blinking is kept');
  });
});
