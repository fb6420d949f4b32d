// The screen's cells as the game last presented them: each cell's look (colours, blink flag,
// byte) and its glyph, the rows whose text changed since they were last asked for, and how
// many cells blink. What the drawing and the screen readers' copy read; no drawing here.
//
// The module presents what changed as two words each (src/platform/web/screen_changes.h). A
// changed cell: the first holds the cell's index (bits 0-10), foreground (11-14), background
// (15-17), blink flag (18) and byte (24-31); the second its glyph, a Unicode code point. A
// cell's look is the first word without its index. A shift (bit 19 set): the first holds the
// index of its first cell, the second that of its last; the cells from the first to the one
// before the last take what their right neighbours showed, and the last one's change follows.

export const COLS = 80;
export const ROWS = 25;
export const CELLS = COLS * ROWS;
const SHIFT = 1 << 19;

export const indexOf = (word) => word & 0x7ff;
export const isShift = (word) => (word & SHIFT) !== 0;
export const lookOf = (word) => word >>> 11;
export const fgOf = (look) => look & 15;
export const bgOf = (look) => (look >>> 4) & 7;
export const blinkOf = (look) => (look >>> 7) & 1;
// What of a look shows: its colours and blink flag (the byte is drawn as its glyph).
export const shownOf = (look) => look & 0xff;
export const rowOf = (index) => Math.floor(index / COLS);

// A blank in light grey on black, as the screen starts.
const BLANK_LOOK = 7 | (32 << 13);

export class Cells {
  constructor() {
    this.looks = new Uint32Array(CELLS).fill(BLANK_LOOK);
    this.glyphs = new Uint32Array(CELLS).fill(32);
    this.blinking = 0;  // cells with the blink flag
    this.changedRows = new Set();
  }

  fg(i) {
    return fgOf(this.looks[i]);
  }

  bg(i) {
    return bgOf(this.looks[i]);
  }

  blinks(i) {
    return blinkOf(this.looks[i]) === 1;
  }

  // Whether two cells show the same.
  same(i, j) {
    return this.glyphs[i] === this.glyphs[j] && shownOf(this.looks[i]) === shownOf(this.looks[j]);
  }

  // Keeps one changed cell, its two words.
  store(word, glyph) {
    const i = indexOf(word);
    const look = lookOf(word);
    this.blinking += blinkOf(look) - blinkOf(this.looks[i]);
    if (this.glyphs[i] !== glyph) this.changedRows.add(rowOf(i));
    this.looks[i] = look;
    this.glyphs[i] = glyph;
  }

  // A shift: cells first..last-1 take what cells first+1..last show.
  shift(first, last) {
    const { looks, glyphs } = this;
    this.blinking += blinkOf(looks[last]) - blinkOf(looks[first]);
    for (let i = first; i < last; ++i) {
      if (glyphs[i] === glyphs[i + 1]) continue;
      this.changedRows.add(rowOf(i));
      break;
    }
    looks.copyWithin(first, first + 1, last + 1);
    glyphs.copyWithin(first, first + 1, last + 1);
  }

  rowText(r) {
    return String.fromCodePoint(...this.glyphs.subarray(r * COLS, (r + 1) * COLS));
  }

  // The rows whose text changed since the last call, 0-based (colours do not count).
  takeChangedRows() {
    const rows = [...this.changedRows];
    this.changedRows.clear();
    return rows;
  }
}
