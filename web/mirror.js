// The screen for screen readers: its 25 rows as text in an element they can browse, and a
// polite live region (a log) that says each new line as it appears, the prompt of an entry
// when its cursor arrives, and a new screen whole when it replaces the last one. What is
// typed into an entry is not said again (the screen reader echoes the keys itself). A row
// that keeps changing (the title's credits, a counter) is said only as part of its screen and
// refreshed in the rows every ten seconds; all of it is rate-limited, so that a burst never
// floods. Only words count: a change of colour alone (the menu's pulse) says nothing, and
// neither does a picture, standing or moving (the destruction's frames, whose stars and
// pieces are letters and signs but no word), under a heading that stays.

import { COLS, ROWS } from './screen.js';

// A row is said once it has stood still this long; one that changes again sooner is moving.
const SETTLE_MS = 300;
// A new screen: the border changed, or this many rows changed in one present and no line said
// of the screen before stands among them.
const NEW_SCREEN_ROWS = 6;
// A moving row's text in the browsable rows is refreshed at most this often: each refresh
// is a frame of the whole page, dear beside a step of the credits (scripts/browser-bench).
const REFRESH_MS = 10000;
// A row said this many times within the window is not said again until it calms down.
const BUSY_TIMES = 3;
const BUSY_WINDOW_MS = 10000;
// The lines kept in the log, and what one present may add to it at most.
const KEPT_LINES = 40;
const LINES_AT_ONCE = ROWS;

// A row as it is read: box drawing, blocks and shades are pictures, not words.
export function spoken(text) {
  return text.replace(/[\u2500-\u25ff]/g, ' ').replace(/\s+/g, ' ').trim();
}

// A line worth saying has a word (two letters in a row) or a number in it; the rest, lone
// letters among signs included, is a picture's.
function worded(line) {
  return /[A-Za-z]{2}|[0-9]/.test(line);
}

// `rowsElement` gets one child per row, `log` the lines said; `screen` is screen.js's.
export function createMirror(rowsElement, log, screen) {
  const rows = Array.from({ length: ROWS }, () => {
    const row = document.createElement('div');
    rowsElement.append(row);
    return row;
  });
  const text = Array(ROWS).fill('');       // each row's text, as read at the last flush
  const shown = Array(ROWS).fill('');      // as in the browsable rows
  const said = Array(ROWS).fill('');       // as last said
  const prompt = Array(ROWS).fill(null);   // an entry's prompt on the row, while it is one
  const changedAt = Array(ROWS).fill(0);
  const refreshedAt = Array(ROWS).fill(0);
  const sayings = Array.from({ length: ROWS }, () => []);
  const pending = new Set();
  let border = -1;
  let cursorRow = -1;
  let newScreen = false;
  let timer = 0;
  let timerAt = 0;
  const history = [];  // every line said, for the test hook (bounded)

  function say(lines) {
    if (lines.length === 0) return;
    const fragment = document.createDocumentFragment();
    for (const line of lines.slice(0, LINES_AT_ONCE)) {
      const p = document.createElement('p');
      p.textContent = line;
      fragment.append(p);
      history.push(line);
    }
    log.append(fragment);
    while (log.childElementCount > KEPT_LINES) log.firstElementChild.remove();
    if (history.length > 4 * KEPT_LINES) history.splice(0, history.length - 2 * KEPT_LINES);
  }

  function schedule(at) {
    if (timer && timerAt <= at) return;
    clearTimeout(timer);
    timerAt = at;
    timer = setTimeout(flush, Math.max(0, at - performance.now()));
  }

  function refresh(r, now) {
    if (shown[r] === text[r]) return;
    shown[r] = text[r];
    rows[r].textContent = spoken(text[r]) || '\u00a0';
    refreshedAt[r] = now;
  }

  function busy(r, now) {
    const recent = sayings[r].filter((t) => now - t < BUSY_WINDOW_MS);
    sayings[r] = recent;
    return recent.length >= BUSY_TIMES;
  }

  function sayRow(r, line, now, lines) {
    said[r] = line;
    if (!worded(line) || busy(r, now)) return;
    sayings[r].push(now);
    lines.push(line);
  }

  function flush() {
    timer = 0;
    const now = performance.now();
    const cursor = screen.cursor();
    const entryRow = cursor.shape !== 0 ? cursor.row - 1 : -1;
    const lines = [];
    for (const r of newScreen ? text.keys() : pending) text[r] = screen.rowText(r);
    if (newScreen) {
      newScreen = false;
      pending.clear();
      prompt.fill(null);
      for (let r = 0; r < ROWS; ++r) {
        refresh(r, now);
        const line = r === entryRow ? spoken(text[r].slice(0, cursor.col - 1)) : spoken(text[r]);
        if (r === entryRow && line) prompt[r] = line;
        said[r] = line;
        if (worded(line)) lines.push(line);
      }
      say(lines);
      return;
    }
    let next = Infinity;
    for (const r of [...pending].sort((a, b) => a - b)) {
      const line = spoken(text[r]);
      if (prompt[r] !== null && r !== entryRow && !line.startsWith(prompt[r])) prompt[r] = null;
      if (now - changedAt[r] < SETTLE_MS) {
        // Still moving: its rows' text now and then, never said; looked at again when it may
        // have settled.
        if (now - refreshedAt[r] >= REFRESH_MS) refresh(r, now);
        next = Math.min(next, changedAt[r] + SETTLE_MS);
        continue;
      }
      pending.delete(r);
      refresh(r, now);
      if (r === entryRow && prompt[r] === null) {
        // The cursor of an entry has come: its prompt, the text before the cursor, once it
        // has been written.
        const before = spoken(text[r].slice(0, cursor.col - 1));
        if (before) {
          prompt[r] = before;
          sayRow(r, before, now, lines);
        }
      } else if (prompt[r] !== null && line.startsWith(prompt[r])) {
        // What is typed into the entry, or what it holds after Enter: echoed already.
      } else if (line !== said[r]) {
        sayRow(r, line, now, lines);
      }
    }
    say(lines);
    if (next < Infinity) schedule(next);
  }

  // Whether a line said of the screen stands as it was while the rows `changedRows` change
  // around it: then it is the same screen, with a picture moving under its heading.
  function keepsSaidLine(changedRows) {
    const changed = new Set(changedRows);
    for (let r = 0; r < ROWS; ++r) if (!changed.has(r) && !pending.has(r) && worded(said[r])) return true;
    return false;
  }

  return {
    // After each present: the rows whose text changed, the border, the cursor.
    presented(changedRows, newBorder, cursor) {
      const now = performance.now();
      const sameScreen = changedRows.length < NEW_SCREEN_ROWS || keepsSaidLine(changedRows);
      let fresh = false;
      for (const r of changedRows) {
        // A row that changes again before it has settled is moving: its settling starts anew.
        changedAt[r] = now;
        if (!pending.has(r)) fresh = true;
        pending.add(r);
      }
      if (newBorder !== border || !sameScreen) newScreen = true;
      border = newBorder;
      const row = cursor.shape !== 0 ? cursor.row - 1 : -1;
      if (row !== cursorRow) {
        cursorRow = row;
        if (row >= 0) {
          prompt[row] = null;
          if (!pending.has(row)) {
            pending.add(row);
            changedAt[row] = now - SETTLE_MS;
            fresh = true;
          }
        }
      }
      if (newScreen) schedule(now + 50);
      else if (fresh) schedule(now + SETTLE_MS);
    },

    // A line of the page's own (the end of a game), said at once.
    announce(line) {
      say([line]);
    },

    // Everything said so far (the last few hundred lines), for the test hook.
    history: () => history.slice(),
  };
}
