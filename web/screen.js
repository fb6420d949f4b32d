// The screen's drawing: the cells the game presents (cells.js) drawn into canvases, with the
// PC's cursor and blinking characters. The game's palette comes with its first present.
//
// The screen is a box in the border colour holding the 80x25 cells, one cell's width in from
// its edges, as large as whole device pixels allow in the area given less a margin for the
// focus mark; each band of rows is a canvas of its own. A change redraws only the cells it
// touches, a row the module sends as moved along by one (cells.js) only its new cell, its
// other cells copied, and re-uploads only the bands they lie in. The canvases are CPU-backed
// (willReadFrequently): GPU-backed ones cost no less, in software or under an emulated GPU.
// They are synchronised with the page's frames, never low-latency (desynchronized): under GPU
// compositing Chromium shows a CPU-backed low-latency canvas not at all, and GPU-backed ones
// are known to stay blank or flicker on some machines (scripts/browser-bench looks at every
// page it measures, tests/browser/page.test.mjs at the title in both compositors). Glyphs
// are copied from images of one cell (glyph_cache.js) where the browser can make them without
// a document: runs of text drawn in one call, whose shaping is never cached while the credits
// move, are dearer.

import { BLINK_FRAMES, BlinkPhase, CURSOR_FRAMES, isOn, untilNextTurn } from './blink.js';
import { CELLS, COLS, Cells, ROWS, indexOf, isShift, rowOf } from './cells.js';
import { GlyphCache } from './glyph_cache.js';
import { CURSORS } from './page_contract.js';

// The rows that share a canvas. The title's credits step through two rows at once (21 and
// 22), which a band of two uploads in one frame.
const BAND = 2;
const CANVAS_OPTIONS = { alpha: false, willReadFrequently: true };
// CSS pixels kept free around the box for the mark that shows the game has the focus
// (novacaduceus.css).
const FOCUS_MARGIN = 4;
const KEEPS_GLYPHS = typeof OffscreenCanvas === 'function';
// Blanks, blocks and shades: drawn as rectangles, never kept as images.
const DRAWN_AS_RECTANGLES = new Set([0x20, 0xa0, 0x2588, 0x2580, 0x2584, 0x258c, 0x2590, 0x2591, 0x2592, 0x2593]);

const css = (c) => 'rgb(' + c[0] + ',' + c[1] + ',' + c[2] + ')';

export class Screen {
  // `element` is the box; `area` the element whose size the box may take; `isRunning` says
  // whether a game runs (the cursor and blinking stand still between games).
  constructor(element, area, isRunning) {
    this.element = element;
    this.area = area;
    this.isRunning = isRunning;
    this.cells = new Cells();
    this.border = 0;
    this.cursor = { index: 0, shape: CURSORS.hidden };
    this.rgb = Array.from({ length: 16 }, () => [0, 0, 0]);
    this.colours = this.rgb.map(css);
    this.cell = { width: 10, height: 20, baseline: 16, font: '16px monospace' };
    this.glyphs = new GlyphCache((code, fg, bg) => this.glyphImage(code, fg, bg));
    this.scratch = null;  // where glyph images are drawn, at the cells' size
    this.blinkPhase = new BlinkPhase();
    this.blinkTimer = 0;
    this.bands = [];
    this.drawn = [];  // drawChanges' cells to draw and copies to make, kept between presents
    this.copies = [];
    for (let r = 0; r < ROWS; r += BAND) {
      const canvas = document.createElement('canvas');
      canvas.setAttribute('aria-hidden', 'true');
      element.append(canvas);
      this.bands.push({ canvas, context: canvas.getContext('2d', CANVAS_OPTIONS), rows: Math.min(BAND, ROWS - r) });
    }
  }

  palette(list) {
    this.rgb = list.map((c) => [(c >> 16) & 255, (c >> 8) & 255, c & 255]);
    this.colours = this.rgb.map(css);
    this.forgetGlyphs();
  }

  // The cells that changed, two words each (cells.js), the border colour and the cursor's
  // place (1-based) and shape (CURSORS).
  present(changes, border, cursorRow, cursorCol, cursorShape) {
    this.drawChanges(changes);
    if (border !== this.border) {
      this.border = border;
      this.element.style.backgroundColor = this.colours[border];
    }
    const index = (cursorRow - 1) * COLS + (cursorCol - 1);
    if (index !== this.cursor.index || cursorShape !== this.cursor.shape) {
      // A hidden cursor that moves changes nothing that shows.
      const was = this.cursor;
      this.cursor = { index, shape: cursorShape };
      if (was.shape !== CURSORS.hidden) this.drawCell(was.index);
      if (cursorShape !== CURSORS.hidden) this.drawCell(index);
    }
    this.scheduleBlink();
  }

  cursorPlace() {
    const { index, shape } = this.cursor;
    return { row: Math.floor(index / COLS) + 1, col: (index % COLS) + 1, shape };
  }

  // ---- Size -------------------------------------------------------------------------------

  layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(this.area.clientWidth * ratio);
    const height = Math.floor(Math.max(this.area.clientHeight, 50) * ratio);
    const margin = 2 * FOCUS_MARGIN * ratio;
    const unit = Math.max(1, Math.floor(Math.min((width - margin) / (COLS + 2), (height - margin) / (2 * ROWS + 2))));
    const cell = this.cell;
    cell.width = unit;
    cell.height = 2 * unit;
    const px = (devicePixels) => devicePixels / ratio + 'px';
    const style = this.element.style;
    this.element.dataset.unit = String(unit);
    style.width = px((COLS + 2) * unit);
    style.height = px((2 * ROWS + 2) * unit);
    // Centred in the area on whole device pixels, so that no edge falls between two.
    style.left = px(Math.floor((width - (COLS + 2) * unit) / 2));
    style.top = px(Math.floor((height - (2 * ROWS + 2) * unit) / 2));
    this.bands.forEach((band, k) => {
      band.canvas.width = COLS * cell.width;
      band.canvas.height = band.rows * cell.height;
      Object.assign(band.canvas.style, {
        left: px(unit),
        top: px(unit + k * BAND * cell.height),
        width: px(COLS * cell.width),
        height: px(band.rows * cell.height),
      });
    });
    this.fitFont();
    this.forgetGlyphs();
    // A canvas's size set anew resets its state.
    for (const { context } of this.bands) {
      context.font = cell.font;
      context.textAlign = 'center';
      context.textBaseline = 'alphabetic';
    }
    this.redrawAll();
  }

  // The system's monospace font, as large as fits a cell, and its baseline in the cell.
  fitFont() {
    const cell = this.cell;
    const measure = this.bands[0].context;
    measure.font = '100px monospace';
    const advance = measure.measureText('M').width / 100 || 0.6;
    const size = Math.max(1, Math.floor(Math.min(cell.width / advance, cell.height * 0.9)));
    cell.font = size + 'px monospace';
    measure.font = cell.font;
    const metrics = measure.measureText('Mg');
    const ascent = metrics.fontBoundingBoxAscent || size * 0.8;
    const descent = metrics.fontBoundingBoxDescent || size * 0.2;
    cell.baseline = Math.round((cell.height - ascent - descent) / 2 + ascent);
  }

  // ---- Drawing ----------------------------------------------------------------------------

  redrawAll() {
    this.element.style.backgroundColor = this.colours[this.border];
    for (let i = 0; i < CELLS; ++i) this.drawCell(i);
  }

  // The shifts' copies first, while the pixels they move are as last drawn, then every cell
  // that changed: a cell drawn goes nowhere after.
  drawChanges(changes) {
    const cells = this.cells;
    const drawn = this.drawn;
    const copies = this.copies;
    drawn.length = 0;
    copies.length = 0;
    for (let k = 0; k < changes.length; k += 2) {
      const word = changes[k];
      if (!isShift(word)) {
        cells.store(word, changes[k + 1]);
        drawn.push(indexOf(word));
        continue;
      }
      const first = indexOf(word);
      const last = changes[k + 1];
      const still = this.still(first, last);
      cells.shift(first, last);
      if (still) copies.push(first, last);
      else for (let i = first; i < last; ++i) drawn.push(i);
    }
    for (let n = 0; n < copies.length; ) n = this.copyLeft(copies, n);
    for (const i of drawn) this.drawCell(i);
  }

  // Whether cells first..last may be copied as they are drawn: a copy must never carry a
  // blink's phase or the cursor.
  still(first, last) {
    const cursor = this.cursor.shape !== CURSORS.hidden ? this.cursor.index : -1;
    if (cursor >= first && cursor <= last) return false;
    if (this.cells.blinking === 0) return true;
    for (let i = first; i <= last; ++i) if (this.cells.blinks(i)) return false;
    return true;
  }

  // The copy of copies[n], [n + 1]: cells first+1..last of a row one cell to the left, in one
  // copy with those of the rows under it in its band whose copies span the same columns (the
  // title's two rows of credits). Returns the index of the next copy.
  copyLeft(copies, n) {
    const { width, height } = this.cell;
    const first = copies[n];
    const last = copies[n + 1];
    const row = rowOf(first);
    const band = Math.floor(row / BAND);
    let rows = 1;
    for (let m = n + 2; m < copies.length; m += 2, ++rows) {
      const below = rowOf(copies[m]);
      if (below !== row + rows || Math.floor(below / BAND) !== band) break;
      if (copies[m] - first !== rows * COLS || copies[m + 1] - last !== rows * COLS) break;
    }
    const context = this.bands[band].context;
    const y = (row % BAND) * height;
    const x = (first % COLS) * width;
    const span = (last - first) * width;
    context.drawImage(context.canvas, x + width, y, span, rows * height, x, y, span, rows * height);
    return n + 2 * rows;
  }

  drawCell(i) {
    const { width, height } = this.cell;
    const cells = this.cells;
    const row = rowOf(i);
    const context = this.bands[Math.floor(row / BAND)].context;
    const x = (i % COLS) * width;
    const y = (row % BAND) * height;
    const fg = cells.fg(i);
    const bg = cells.bg(i);
    const running = this.isRunning();
    const shown = !cells.blinks(i) || !running || isOn(performance.now(), BLINK_FRAMES);
    this.drawGlyph(context, shown ? cells.glyphs[i] : 0x20, x, y, fg, bg);
    const shape = this.cursor.shape;
    if (shape !== CURSORS.hidden && i === this.cursor.index && running && isOn(performance.now(), CURSOR_FRAMES)) {
      // The PC's cursors: two scan lines near the bottom of the cell, or its lower half.
      context.fillStyle = this.colours[fg];
      const top = shape === CURSORS.overwrite ? Math.round((height * 13) / 16) : Math.round(height / 2);
      const bottom = Math.round((height * 15) / 16);
      context.fillRect(x, y + top, width, shape === CURSORS.overwrite ? Math.max(1, bottom - top) : bottom - top);
    }
  }

  // The whole cell, its background and its glyph. Blocks and shades are drawn as rectangles,
  // so that they meet seamlessly; the rest comes from the font, kept inside its cell, as an
  // image of the whole cell where the glyphs are kept.
  drawGlyph(context, code, x, y, fg, bg) {
    const { width, height } = this.cell;
    if (KEEPS_GLYPHS && !DRAWN_AS_RECTANGLES.has(code)) {
      context.drawImage(this.glyphs.image(code, fg, bg), x, y);
      return;
    }
    context.fillStyle = this.colours[bg];
    context.fillRect(x, y, width, height);
    const halfWidth = Math.round(width / 2);
    const halfHeight = Math.round(height / 2);
    context.fillStyle = this.colours[fg];
    switch (code) {
      case 0x20:
      case 0xa0:
        return;
      case 0x2588: context.fillRect(x, y, width, height); return;
      case 0x2580: context.fillRect(x, y, width, halfHeight); return;
      case 0x2584: context.fillRect(x, y + halfHeight, width, height - halfHeight); return;
      case 0x258c: context.fillRect(x, y, halfWidth, height); return;
      case 0x2590: context.fillRect(x + halfWidth, y, width - halfWidth, height); return;
      case 0x2591:
      case 0x2592:
      case 0x2593:
        context.fillStyle = this.mix(fg, bg, (code - 0x2590) / 4);
        context.fillRect(x, y, width, height);
        return;
      default:
        context.save();
        context.beginPath();
        context.rect(x, y, width, height);
        context.clip();
        context.fillText(String.fromCodePoint(code), x + width / 2, y + this.cell.baseline);
        context.restore();
    }
  }

  mix(fg, bg, share) {
    return css(this.rgb[fg].map((v, k) => Math.round(v * share + this.rgb[bg][k] * (1 - share))));
  }

  // The image of a glyph in its colours, for the cache.
  glyphImage(code, fg, bg) {
    const { width, height, font, baseline } = this.cell;
    if (!this.scratch) {
      this.scratch = new OffscreenCanvas(width, height).getContext('2d', { alpha: false, willReadFrequently: true });
    }
    const scratch = this.scratch;
    scratch.fillStyle = this.colours[bg];
    scratch.fillRect(0, 0, width, height);
    scratch.fillStyle = this.colours[fg];
    scratch.font = font;
    scratch.textAlign = 'center';
    scratch.textBaseline = 'alphabetic';
    scratch.fillText(String.fromCodePoint(code), width / 2, baseline);
    return scratch.canvas.transferToImageBitmap();
  }

  forgetGlyphs() {
    this.glyphs.forget();
    this.scratch = null;
  }

  // ---- Blinking ---------------------------------------------------------------------------

  // Sets the timer to the next turn of the cursor or the blinking characters, or stops it
  // while nothing blinks, no game runs or the page is hidden.
  // Called after every present: while nothing blinks it asks the browser nothing.
  scheduleBlink() {
    const cursorShown = this.cursor.shape !== 0;
    const blinks = cursorShown || this.cells.blinking > 0;
    const wait =
      blinks && this.isRunning() && !document.hidden ? untilNextTurn(performance.now(), cursorShown, this.cells.blinking) : null;
    if (wait === null) {
      if (this.blinkTimer) clearTimeout(this.blinkTimer);
      this.blinkTimer = 0;
      return;
    }
    if (!this.blinkTimer) this.blinkTimer = setTimeout(() => this.onBlink(), wait);
  }

  onBlink() {
    this.blinkTimer = 0;
    const cells = this.cells;
    const cursor = this.cursor.index;
    const turned = this.blinkPhase.turned(performance.now(), cells.blinking);
    if (turned) for (let i = 0; i < CELLS; ++i) if (cells.blinks(i) && i !== cursor) this.drawCell(i);
    if (this.cursor.shape !== 0 || (turned && cells.blinks(cursor))) this.drawCell(cursor);
    this.scheduleBlink();
  }
}
