// What the screen readers are told, and when: each new line as it appears, the prompt of an
// entry when its cursor arrives, and a new screen whole when it replaces the last one. What
// is typed into an entry is not said again (the screen reader echoes the keys itself). A row
// that keeps changing (the title's credits, a counter) is said only as part of its screen,
// and its text in the browsable rows is refreshed every ten seconds; a row said too often is
// not said again until it calms down. Each present and each flush answer when the next flush
// is due, all told: a row that keeps moving only pushes its flush later, so that nothing is
// looked at while it moves but its refresh. Only words count: a change of colour alone (the menu's
// pulse) says nothing, and neither does a picture, standing or moving (the destruction's
// frames, whose stars and pieces are letters and signs but no word), under a heading that
// stays. Pure: mirror.js keeps the timer and the document.

import { ROWS } from './cells.js';
import { CURSORS } from './page_contract.js';

// A row is said once it has stood still this long; one that changes again sooner is moving.
export const SETTLE_MS = 300;
// A new screen: the border changed, or this many rows changed in one present and no line said
// of the screen before stands among them.
export const NEW_SCREEN_ROWS = 6;
// How soon a new screen is said: the rest of it is drawn by then.
export const NEW_SCREEN_MS = 50;
// A moving row's text in the browsable rows is refreshed at most this often: each refresh
// is a frame of the whole page, dear beside a step of the credits (scripts/browser-bench).
export const REFRESH_MS = 10000;
// A row said this many times within the window is not said again until it calms down.
export const BUSY_TIMES = 3;
export const BUSY_WINDOW_MS = 10000;

// A row as it is read: box drawing, blocks and shades are pictures, not words.
export function spoken(text) {
  return text.replace(/[\u2500-\u25ff]/g, ' ').replace(/\s+/g, ' ').trim();
}

// A line worth saying has a word (two letters in a row) or a number in it; the rest, lone
// letters among signs included, is a picture's.
export function worded(line) {
  return /[A-Za-z]{2}|[0-9]/.test(line);
}

class Row {
  constructor() {
    this.text = '';          // as read at the last flush
    this.shown = '';         // as in the browsable rows
    this.said = '';          // as last said
    this.prompt = null;      // an entry's prompt on the row, while it is one
    this.changedAt = 0;
    this.pendingFrom = 0;    // when it last began to wait for its flush
    this.refreshedAt = 0;
    this.sayings = [];       // when it was said, within the busy window
  }
}

export class Announcer {
  // `screen`: { rowText(r) -> the row's text now, cursorPlace() -> { row, col, shape } }.
  constructor(screen) {
    this.screen = screen;
    this.rows = Array.from({ length: ROWS }, () => new Row());
    this.pending = new Set();
    this.border = -1;
    this.cursorRow = -1;
    this.newScreen = false;
    this.newScreenAt = 0;
  }

  // After each present, at `now`: the rows whose text changed, the border, the cursor.
  // Returns when the next flush is due, or null when nothing waits to be said or refreshed.
  presented(now, changedRows, border, cursor) {
    const sameScreen = changedRows.length < NEW_SCREEN_ROWS || this.keepsSaidLine(changedRows);
    for (const r of changedRows) {
      // A row that changes again before it has settled is moving: its settling starts anew.
      this.rows[r].changedAt = now;
      this.await(r, now);
    }
    if ((border !== this.border || !sameScreen) && !this.newScreen) {
      this.newScreen = true;
      this.newScreenAt = now + NEW_SCREEN_MS;
    }
    this.border = border;
    const row = cursor.shape !== CURSORS.hidden ? cursor.row - 1 : -1;
    if (row !== this.cursorRow) {
      this.cursorRow = row;
      if (row >= 0) {
        this.rows[row].prompt = null;
        if (!this.pending.has(row)) {
          this.await(row, now - SETTLE_MS);
          this.rows[row].changedAt = now - SETTLE_MS;
        }
      }
    }
    return this.due();
  }

  await(r, now) {
    if (this.pending.has(r)) return;
    this.pending.add(r);
    this.rows[r].pendingFrom = now;
  }

  // When the next flush is due: the new screen's, or the first pending row's settling or,
  // for a row that moves on past its first look, its next refresh; null when nothing is
  // pending.
  due() {
    if (this.newScreen) return this.newScreenAt;
    let next = Infinity;
    for (const r of this.pending) {
      const row = this.rows[r];
      const refresh = Math.max(row.refreshedAt + REFRESH_MS, row.pendingFrom + SETTLE_MS);
      next = Math.min(next, row.changedAt + SETTLE_MS, refresh);
    }
    return next < Infinity ? next : null;
  }

  // At `now`: { say: the lines to say, refresh: [row, text] for the browsable rows, next:
  // when the next flush is due, or null }.
  flush(now) {
    const cursor = this.screen.cursorPlace();
    const entryRow = cursor.shape !== CURSORS.hidden ? cursor.row - 1 : -1;
    const out = { say: [], refresh: [], next: null };
    for (const r of this.newScreen ? this.rows.keys() : this.pending) this.rows[r].text = this.screen.rowText(r);
    if (this.newScreen) {
      this.sayScreen(now, entryRow, cursor.col, out);
      return out;
    }
    for (const r of [...this.pending].sort((a, b) => a - b)) {
      const row = this.rows[r];
      const line = spoken(row.text);
      if (row.prompt !== null && r !== entryRow && !line.startsWith(row.prompt)) row.prompt = null;
      if (now - row.changedAt < SETTLE_MS) {
        // Still moving: its rows' text now and then, never said.
        if (now - row.refreshedAt >= REFRESH_MS) this.refresh(r, now, out);
        continue;
      }
      this.pending.delete(r);
      this.refresh(r, now, out);
      if (r === entryRow && row.prompt === null) {
        // The cursor of an entry has come: its prompt, the text before the cursor, once it
        // has been written.
        const before = spoken(row.text.slice(0, cursor.col - 1));
        if (before) {
          row.prompt = before;
          this.sayRow(r, before, now, out);
        }
      } else if (row.prompt !== null && line.startsWith(row.prompt)) {
        // What is typed into the entry, or what it holds after Enter: echoed already.
      } else if (line !== row.said) {
        this.sayRow(r, line, now, out);
      }
    }
    out.next = this.due();
    return out;
  }

  // A new screen: every row refreshed and every worded line said, the prompt of an entry
  // that waits on it as its prompt.
  sayScreen(now, entryRow, cursorCol, out) {
    this.newScreen = false;
    this.pending.clear();
    this.rows.forEach((row, r) => {
      row.prompt = null;
      this.refresh(r, now, out);
      const line = spoken(r === entryRow ? row.text.slice(0, cursorCol - 1) : row.text);
      if (r === entryRow && line) row.prompt = line;
      row.said = line;
      if (worded(line)) out.say.push(line);
    });
  }

  // The row's text in the browsable rows, if it changed; either way it counts as refreshed.
  refresh(r, now, out) {
    const row = this.rows[r];
    row.refreshedAt = now;
    if (row.shown === row.text) return;
    row.shown = row.text;
    out.refresh.push([r, spoken(row.text)]);
  }

  sayRow(r, line, now, out) {
    const row = this.rows[r];
    row.said = line;
    if (!worded(line) || this.busy(row, now)) return;
    row.sayings.push(now);
    out.say.push(line);
  }

  busy(row, now) {
    row.sayings = row.sayings.filter((t) => now - t < BUSY_WINDOW_MS);
    return row.sayings.length >= BUSY_TIMES;
  }

  // Whether a line said of the screen stands as it was while the rows `changedRows` change
  // around it: then it is the same screen, with a picture moving under its heading.
  keepsSaidLine(changedRows) {
    const changed = new Set(changedRows);
    return this.rows.some((row, r) => !changed.has(r) && !this.pending.has(r) && worded(row.said));
  }
}
