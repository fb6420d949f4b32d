// The screen's drawing: the cells the game presents, kept as last presented and drawn into
// canvases, with the PC's cursor and blinking characters. The game's palette comes with its
// first present; everything here is in memory only.
//
// The screen is a box in the border colour holding the 80x25 cells, one cell's width in from
// its edges, as large as whole device pixels allow in the area given less a margin for the
// focus mark; each band of rows is a canvas of its own. A change redraws only the cells it
// touches (a row moved along by one, as the title's credits are, is copied one cell over and
// only its new cell drawn) and re-uploads only the bands they lie in. The canvases are CPU-backed (willReadFrequently)
// and low-latency (desynchronized): measured with software compositing and with SwiftShader,
// that is the cheapest way for the browser to show a step of the title
// (scripts/browser-bench). Each glyph the font draws is drawn once in its colours into an
// image of one cell, which the canvases copy: cheaper than drawing it from the font each
// time, as a step of the credits draws only the few cells that come in. Runs of text drawn
// in one call (whose shaping is never cached while the credits move) measured dearer.

export const COLS = 80;
export const ROWS = 25;
const CELLS = COLS * ROWS;
const SHAPES = ['hidden', 'overwrite', 'insert'];
// The rows that share a canvas. The title's credits step through two rows at once (21 and
// 22), which a band of two uploads in one frame.
const BAND = 2;
const CANVAS_OPTIONS = { alpha: false, desynchronized: true, willReadFrequently: true };
// The PC's display: 70 frames a second; the cursor changes every 8 frames, blinking
// characters every 16.
const FRAME_MS = 1000 / 70;
const CURSOR_FRAMES = 8;
const BLINK_FRAMES = 16;
// CSS pixels kept free around the box for the mark that shows the game has the focus
// (novacaduceus.css).
const FOCUS_MARGIN = 4;

// A cell's first word: its index, colours, blink and byte.
const indexOf = (word) => word & 0x7ff;
const fgOf = (word) => (word >>> 11) & 15;
const bgOf = (word) => (word >>> 15) & 7;
const blinkOf = (word) => (word >>> 18) & 1;
// Glyphs are kept as images where the browser can make them without a document.
const KEEPS_GLYPHS = typeof OffscreenCanvas === 'function';

function css(c) {
  return 'rgb(' + c[0] + ',' + c[1] + ',' + c[2] + ')';
}

// `element` is the box; `area` the element whose size the box may take; `isRunning` says
// whether a game runs (the cursor and blinking stand still between games).
export function createScreen(element, area, isRunning) {
  const chars = new Uint8Array(CELLS).fill(32);
  const glyphs = new Uint32Array(CELLS).fill(32);
  const fg = new Uint8Array(CELLS).fill(7);
  const bg = new Uint8Array(CELLS);
  const blink = new Uint8Array(CELLS);
  let blinking = 0;  // cells with the blink flag
  let border = 0;
  let cursor = { index: 0, shape: 0 };
  let rgb = Array.from({ length: 16 }, () => [0, 0, 0]);
  let colours = rgb.map(css);
  const changedRows = new Set();

  let cellWidth = 10;
  let cellHeight = 20;
  let baseline = 16;
  let font = '16px monospace';
  const bands = [];
  for (let r = 0; r < ROWS; r += BAND) {
    const canvas = document.createElement('canvas');
    canvas.setAttribute('aria-hidden', 'true');
    element.append(canvas);
    bands.push({ canvas, context: canvas.getContext('2d', CANVAS_OPTIONS), rows: Math.min(BAND, ROWS - r) });
  }

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(area.clientWidth * ratio);
    const height = Math.floor(Math.max(area.clientHeight, 50) * ratio);
    const margin = 2 * FOCUS_MARGIN * ratio;
    const unit = Math.max(1, Math.floor(Math.min((width - margin) / (COLS + 2), (height - margin) / (2 * ROWS + 2))));
    cellWidth = unit;
    cellHeight = 2 * unit;
    const px = (devicePixels) => devicePixels / ratio + 'px';
    element.dataset.unit = String(unit);
    element.style.width = px((COLS + 2) * unit);
    element.style.height = px((2 * ROWS + 2) * unit);
    // Centred in the area on whole device pixels, so that no edge falls between two.
    element.style.left = px(Math.floor((width - (COLS + 2) * unit) / 2));
    element.style.top = px(Math.floor((height - (2 * ROWS + 2) * unit) / 2));
    bands.forEach((band, k) => {
      band.canvas.width = COLS * cellWidth;
      band.canvas.height = band.rows * cellHeight;
      Object.assign(band.canvas.style, {
        left: px(unit),
        top: px(unit + k * BAND * cellHeight),
        width: px(COLS * cellWidth),
        height: px(band.rows * cellHeight),
      });
    });

    // The system's monospace font, as large as fits a cell.
    const measure = bands[0].context;
    measure.font = '100px monospace';
    const advance = measure.measureText('M').width / 100 || 0.6;
    const size = Math.max(1, Math.floor(Math.min(cellWidth / advance, cellHeight * 0.9)));
    font = size + 'px monospace';
    measure.font = font;
    const metrics = measure.measureText('Mg');
    const ascent = metrics.fontBoundingBoxAscent || size * 0.8;
    const descent = metrics.fontBoundingBoxDescent || size * 0.2;
    baseline = Math.round((cellHeight - ascent - descent) / 2 + ascent);
    forgetGlyphs();
    // A canvas's size set anew resets its state.
    for (const { context } of bands) {
      context.font = font;
      context.textAlign = 'center';
      context.textBaseline = 'alphabetic';
    }
    redrawAll();
  }

  function redrawAll() {
    element.style.backgroundColor = colours[border];
    for (let i = 0; i < CELLS; ++i) drawCell(i);
  }

  function phase(frames) {
    return Math.floor(performance.now() / FRAME_MS / frames) % 2 === 0;
  }

  function drawCell(i) {
    const row = Math.floor(i / COLS);
    const context = bands[Math.floor(row / BAND)].context;
    const x = (i % COLS) * cellWidth;
    const y = (row % BAND) * cellHeight;
    context.fillStyle = colours[bg[i]];
    context.fillRect(x, y, cellWidth, cellHeight);
    if (!blink[i] || !isRunning() || phase(BLINK_FRAMES)) drawGlyph(context, glyphs[i], x, y, fg[i], bg[i]);
    if (cursor.shape !== 0 && i === cursor.index && isRunning() && phase(CURSOR_FRAMES)) {
      // The PC's cursors: two scan lines near the bottom of the cell, or its lower half.
      context.fillStyle = colours[fg[i]];
      if (cursor.shape === 1) {
        const top = Math.round((cellHeight * 13) / 16);
        context.fillRect(x, y + top, cellWidth, Math.max(1, Math.round((cellHeight * 15) / 16) - top));
      } else {
        const top = Math.round(cellHeight / 2);
        context.fillRect(x, y + top, cellWidth, Math.round((cellHeight * 15) / 16) - top);
      }
    }
  }

  function mix(f, b, share) {
    return css(rgb[f].map((v, k) => Math.round(v * share + rgb[b][k] * (1 - share))));
  }

  // Blocks and shades are drawn as rectangles, so that they meet seamlessly; the rest comes
  // from the font, kept inside its cell.
  function drawGlyph(context, code, x, y, f, b) {
    const halfWidth = Math.round(cellWidth / 2);
    const halfHeight = Math.round(cellHeight / 2);
    context.fillStyle = colours[f];
    switch (code) {
      case 0x20:
      case 0xa0:
        return;
      case 0x2588: context.fillRect(x, y, cellWidth, cellHeight); return;
      case 0x2580: context.fillRect(x, y, cellWidth, halfHeight); return;
      case 0x2584: context.fillRect(x, y + halfHeight, cellWidth, cellHeight - halfHeight); return;
      case 0x258c: context.fillRect(x, y, halfWidth, cellHeight); return;
      case 0x2590: context.fillRect(x + halfWidth, y, cellWidth - halfWidth, cellHeight); return;
      case 0x2591:
      case 0x2592:
      case 0x2593:
        context.fillStyle = mix(f, b, (code - 0x2590) / 4);
        context.fillRect(x, y, cellWidth, cellHeight);
        return;
      default:
        if (KEEPS_GLYPHS) {
          context.drawImage(glyphImage(code, f, b), x, y);
          return;
        }
        context.save();
        context.beginPath();
        context.rect(x, y, cellWidth, cellHeight);
        context.clip();
        context.fillText(String.fromCodePoint(code), x + cellWidth / 2, y + baseline);
        context.restore();
    }
  }

  // Each glyph the font draws, in its colours, drawn once into a cell of its own and kept as
  // an image that the canvases copy; forgotten when the cells' size or the palette changes,
  // and all at once when too many are kept.
  const glyphImages = new Map();
  const GLYPHS_KEPT = 1024;
  let scratch = null;

  function forgetGlyphs() {
    for (const image of glyphImages.values()) image.close();
    glyphImages.clear();
    scratch = null;
  }

  function glyphImage(code, f, b) {
    const key = code * 128 + f * 8 + b;
    let image = glyphImages.get(key);
    if (image) return image;
    if (glyphImages.size >= GLYPHS_KEPT) forgetGlyphs();
    if (!scratch) scratch = new OffscreenCanvas(cellWidth, cellHeight).getContext('2d', { alpha: false, willReadFrequently: true });
    scratch.fillStyle = colours[b];
    scratch.fillRect(0, 0, cellWidth, cellHeight);
    scratch.fillStyle = colours[f];
    scratch.font = font;
    scratch.textAlign = 'center';
    scratch.textBaseline = 'alphabetic';
    scratch.fillText(String.fromCodePoint(code), cellWidth / 2, baseline);
    image = scratch.canvas.transferToImageBitmap();
    glyphImages.set(key, image);
    return image;
  }

  // The cursor and blinking characters change with the PC's frame count; a timer runs only
  // while something on the screen blinks and the page is to be seen, to the next change of
  // what is shown: the cursor's every 8 frames, the characters' every 16. Each change redraws
  // only the cells it concerns.
  let blinkTimer = 0;
  let blinkShown = true;  // the characters' phase as last drawn

  function scheduleBlink() {
    const wanted = isRunning() && !document.hidden && (cursor.shape !== 0 || blinking > 0);
    if (!wanted) {
      clearTimeout(blinkTimer);
      blinkTimer = 0;
      return;
    }
    if (blinkTimer) return;
    const frames = cursor.shape !== 0 ? CURSOR_FRAMES : BLINK_FRAMES;
    const frame = performance.now() / FRAME_MS;
    const next = (Math.floor(frame / frames) + 1) * frames;
    blinkTimer = setTimeout(onBlink, (next - frame) * FRAME_MS + 1);
  }

  function onBlink() {
    blinkTimer = 0;
    const shown = phase(BLINK_FRAMES);
    const turned = blinking > 0 && shown !== blinkShown;
    blinkShown = shown;
    if (turned) for (let i = 0; i < CELLS; ++i) if (blink[i] && i !== cursor.index) drawCell(i);
    if (cursor.shape !== 0 || (turned && blink[cursor.index])) drawCell(cursor.index);
    scheduleBlink();
  }

  // A row whose changes move its cells one to the left, as the title's credits do: each cell
  // from the row's first change to the one before its last takes the old cell to its right,
  // so their pixels are copied one cell along and only the last, which comes in, is drawn.
  // Cells that blink or hold the cursor are always drawn, so that a copy never carries a phase.
  const MOVE_AT_LEAST = 8;  // changes in the row: fewer are drawn as they are
  const incoming = new Int32Array(COLS);  // the place in `cells` of a column's change, or -1

  // `cells`: two words for each cell that changes (src/platform/web/web_terminal.cpp), in
  // increasing order of index.
  function drawChanges(cells) {
    let k = 0;
    while (k < cells.length) {
      const row = Math.floor(indexOf(cells[k]) / COLS);
      let end = k;
      while (end < cells.length && Math.floor(indexOf(cells[end]) / COLS) === row) end += 2;
      const first = indexOf(cells[k]) % COLS;
      const last = indexOf(cells[end - 2]) % COLS;
      const moves = (end - k) / 2 >= MOVE_AT_LEAST && movesLeft(cells, k, end, row, first, last);
      for (let n = k; n < end; n += 2) store(cells[n], cells[n + 1]);
      if (moves) {
        const context = bands[Math.floor(row / BAND)].context;
        const y = (row % BAND) * cellHeight;
        const width = (last - first) * cellWidth;
        context.drawImage(context.canvas, (first + 1) * cellWidth, y, width, cellHeight,
          first * cellWidth, y, width, cellHeight);
        drawCell(row * COLS + last);
      } else {
        for (let n = k; n < end; n += 2) drawCell(indexOf(cells[n]));
      }
      k = end;
    }
  }

  // Whether the changes cells[k..end) of the row, first..last, move it left by one cell.
  // Called before they are kept.
  function movesLeft(cells, k, end, row, first, last) {
    incoming.fill(-1, first, last + 1);
    for (let n = k; n < end; n += 2) incoming[indexOf(cells[n]) % COLS] = n;
    const still = (i) => !blink[i] && !(cursor.shape !== 0 && i === cursor.index);
    for (let c = first, i = row * COLS + first; c < last; ++c, ++i) {
      if (!still(i) || !still(i + 1)) return false;
      const n = incoming[c];
      if (n < 0) {
        if (!same(i, i + 1)) return false;
        continue;
      }
      const word = cells[n];
      if (cells[n + 1] !== glyphs[i + 1] || fgOf(word) !== fg[i + 1] || bgOf(word) !== bg[i + 1] ||
          blinkOf(word)) return false;
    }
    return true;
  }

  function same(i, j) {
    return glyphs[i] === glyphs[j] && fg[i] === fg[j] && bg[i] === bg[j] && blink[i] === blink[j];
  }

  function store(word, glyph) {
    const i = indexOf(word);
    const b = blinkOf(word);
    blinking += b - blink[i];
    if (glyphs[i] !== glyph) changedRows.add(Math.floor(i / COLS));
    glyphs[i] = glyph;
    fg[i] = fgOf(word);
    bg[i] = bgOf(word);
    blink[i] = b;
    chars[i] = word >>> 24;
  }

  function rowText(r) {
    return String.fromCodePoint(...glyphs.subarray(r * COLS, (r + 1) * COLS));
  }

  return {
    palette(list) {
      rgb = list.map((c) => [(c >> 16) & 255, (c >> 8) & 255, c & 255]);
      colours = rgb.map(css);
      forgetGlyphs();
    },

    colour: (index) => colours[index],

    // The cells that changed, two words each (src/platform/web/web_terminal.cpp), the border
    // colour and the cursor's place (1-based) and shape.
    present(cells, newBorder, cursorRow, cursorCol, cursorShape) {
      drawChanges(cells);
      if (newBorder !== border) {
        border = newBorder;
        element.style.backgroundColor = colours[border];
      }
      const index = (cursorRow - 1) * COLS + (cursorCol - 1);
      if (index !== cursor.index || cursorShape !== cursor.shape) {
        // A hidden cursor that moves changes nothing that shows.
        const was = cursor;
        cursor = { index, shape: cursorShape };
        if (was.shape !== 0) drawCell(was.index);
        if (cursorShape !== 0) drawCell(index);
      }
      scheduleBlink();
    },

    // The rows whose text changed since the last call, 0-based (colours do not count).
    takeChangedRows() {
      const rows = [...changedRows];
      changedRows.clear();
      return rows;
    },

    rowText,
    border: () => border,
    cursor: () => ({ row: Math.floor(cursor.index / COLS) + 1, col: (cursor.index % COLS) + 1, shape: cursor.shape }),

    snapshot() {
      const rows = (cells, f) =>
        Array.from({ length: ROWS }, (_, r) => Array.from(cells.subarray(r * COLS, (r + 1) * COLS), f));
      return {
        chars: rows(chars),
        text: Array.from({ length: ROWS }, (_, r) => rowText(r)),
        fg: rows(fg),
        bg: rows(bg),
        blink: rows(blink, (b) => b === 1),
        border,
        cursor: {
          row: Math.floor(cursor.index / COLS) + 1,
          col: (cursor.index % COLS) + 1,
          shape: SHAPES[cursor.shape],
        },
      };
    },

    // For the browser test: how many of the canvases' pixels differ from a redraw of every
    // cell as it stands with its glyphs drawn anew (what was drawn piecemeal, from the kept
    // glyphs, against what should show).
    pixelsUnlikeRedraw() {
      const pixels = () => bands.map(({ canvas, context }) => context.getImageData(0, 0, canvas.width, canvas.height).data);
      const drawn = pixels();
      forgetGlyphs();
      redrawAll();
      return pixels().reduce((count, redrawn, k) => {
        for (let p = 0; p < redrawn.length; p += 4) {
          if (redrawn[p] !== drawn[k][p] || redrawn[p + 1] !== drawn[k][p + 1] || redrawn[p + 2] !== drawn[k][p + 2]) ++count;
        }
        return count;
      }, 0);
    },

    layout,
    redrawAll,
    scheduleBlink,
  };
}
