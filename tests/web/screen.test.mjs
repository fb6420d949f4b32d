// The screen's logic without a canvas: the cells as presented (web/cells.js), the row shift
// that copies moving credits (web/row_shift.js), the glyph cache (web/glyph_cache.js) and the
// blink schedule (web/blink.js).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { pageModule } from './page.mjs';

const { COLS, Cells } = await pageModule('cells.js');
const { rowEnd, shiftsLeft } = await pageModule('row_shift.js');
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

describe('the row shift', () => {
  const row = 21;
  const credits = '  ' + 'Another release from Nobody Soft.    Thanks for playing!'.padEnd(76) + '  ';
  const stepped = '  ' + credits.slice(3, 78) + 'x' + '  ';
  const still = () => true;
  const shifts = (cells, changes, stillAt = still) => shiftsLeft(cells, changes, 0, rowEnd(changes, 0), stillAt);

  test("a step of the credits moves the row's cells one left, the blanks among them unsent", () => {
    const cells = cellsWith(row, credits);
    const changes = changesOf(cells, row, stepped);
    assert.ok(changes.length / 2 < 76, 'some cells that stay blank are not sent');
    assert.equal(shifts(cells, changes), true);
  });

  const cases = [
    // what, the row before, the row after, options, whether it shifts
    ['a short change is drawn as it is', '  abcdefg', '  bcdefgh', {}, false],
    ['as long a change as is copied', '  abcdefgh', '  bcdefghi', {}, true],
    ['a move to the right is drawn as it is', credits, '  ' + 'x' + credits.slice(2, 77) + '  ', {}, false],
    ['a cell whose colour is not its neighbour\'s', credits, stepped, { fgs: { 10: 14 } }, false],
    ['a new text that is no move', credits, '  ' + 'Z'.repeat(76) + '  ', {}, false],
    ['a cell that comes to blink', credits, stepped, { blink: [10] }, false],
  ];
  for (const [what, before, after, options, want] of cases) {
    test(what, () => {
      const cells = cellsWith(row, before);
      const changes = changesOf(cells, row, after, { fgs: options.fgs ?? [], blink: options.blink ?? [] });
      assert.equal(shifts(cells, changes), want);
    });
  }

  test('an unsent cell that is not what its right neighbour shows stops the copy', () => {
    const cells = cellsWith(row, credits);
    const changes = changesOf(cells, row, stepped);
    // The cell at column 10 left out, as if it had stayed: it shows its own old glyph.
    const at = changes.findIndex((w, k) => k % 2 === 0 && (w & 0x7ff) === row * COLS + 10);
    changes.splice(at, 2);
    assert.equal(shifts(cells, changes), false);
  });

  test('a cell that blinks or holds the cursor is never copied', () => {
    const cells = cellsWith(row, credits);
    const changes = changesOf(cells, row, stepped);
    const cursorAt = row * COLS + 30;
    assert.equal(shifts(cells, changes, (i) => i !== cursorAt), false);
    const blinking = cellsWith(row, credits, { blink: [40] });
    assert.equal(shifts(blinking, changesOf(blinking, row, stepped), (i) => !blinking.blinks(i)), false);
  });

  test("a present's changes are taken a row at a time", () => {
    const changes = [word(5), 65, word(6), 66, word(COLS + 1), 67, word(3 * COLS), 68];
    assert.deepEqual([rowEnd(changes, 0), rowEnd(changes, 4), rowEnd(changes, 6)], [4, 6, 8]);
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
