// The screen for screen readers: its 25 rows as text in an element they can browse, and a
// polite live region (a log) that says the lines announcer.js picks, at the times it picks.
// Rate-limited there, so that a burst never floods; here the log keeps its last lines only.

import { Announcer } from './announcer.js';
import { ROWS } from './cells.js';

// The lines kept in the log, and what one flush may add to it at most.
const KEPT_LINES = 40;
const LINES_AT_ONCE = ROWS;

export class Mirror {
  // `rowsElement` gets one child per row, `log` the lines said; `screen` is screen.js's.
  constructor(rowsElement, log, screen) {
    this.log = log;
    this.rows = Array.from({ length: ROWS }, () => {
      const row = document.createElement('div');
      rowsElement.append(row);
      return row;
    });
    this.announcer = new Announcer({ rowText: (r) => screen.cells.rowText(r), cursorPlace: () => screen.cursorPlace() });
    this.timer = 0;
    this.timerAt = 0;
  }

  // After each present: the rows whose text changed, the border, the cursor.
  presented(changedRows, border, cursor) {
    this.schedule(this.announcer.presented(performance.now(), changedRows, border, cursor));
  }

  // A line of the page's own (the end of a game), said at once.
  announce(line) {
    this.say([line]);
  }

  // The timer set to the next flush the announcer asks for, earlier or later than it was set
  // (a row that keeps moving pushes it on at each present, and it never fires meanwhile), or
  // stopped when nothing waits.
  schedule(at) {
    if (this.timer && this.timerAt === at) return;
    clearTimeout(this.timer);
    this.timer = 0;
    if (at === null) return;
    this.timerAt = at;
    this.timer = setTimeout(() => this.flush(), Math.max(0, Math.ceil(at - performance.now())));
  }

  flush() {
    this.timer = 0;
    const { say, refresh, next } = this.announcer.flush(performance.now());
    for (const [r, text] of refresh) this.rows[r].textContent = text || '\u00a0';
    this.say(say);
    this.schedule(next);
  }

  say(lines) {
    if (lines.length === 0) return;
    const fragment = document.createDocumentFragment();
    for (const line of lines.slice(0, LINES_AT_ONCE)) {
      const p = document.createElement('p');
      p.textContent = line;
      fragment.append(p);
    }
    this.log.append(fragment);
    while (this.log.childElementCount > KEPT_LINES) this.log.firstElementChild.remove();
  }
}
