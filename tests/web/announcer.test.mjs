// What the screen readers are told and when (web/announcer.js): a stream of presents played
// to it at their times, with its flushes at the times it asks for, as the mirror's timer runs
// them (each answer replaces the one before); the lines it says, and when.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';

import { pageModule } from './page.mjs';

const { Announcer, REFRESH_MS, SETTLE_MS } = await pageModule('announcer.js');

const here = path.dirname(fileURLToPath(import.meta.url));
const blank = ' '.repeat(80);

// Plays `presents` ({ ms, border, cursor: [row, col, shape], rows: { r: text } }) to an
// announcer, then its flushes for `after` ms more; returns what it said, as [ms, line], the
// browsable rows' refreshes, as [ms, row], and when it was flushed.
function play(presents, after = 5000) {
  const rows = Array(25).fill(blank);
  let cursor = { row: 1, col: 1, shape: 0 };
  const announcer = new Announcer({ rowText: (r) => rows[r], cursorPlace: () => cursor });
  const said = [];
  const refreshed = [];
  const flushes = [];
  let due = null;
  const schedule = (at) => {
    due = at;
  };
  const flushUntil = (time) => {
    while (due !== null && due <= time) {
      const at = due;
      due = null;
      flushes.push(at);
      const out = announcer.flush(at);
      for (const line of out.say) said.push([at, line]);
      for (const [r] of out.refresh) refreshed.push([at, r]);
      if (out.next !== null) schedule(out.next);
    }
  };
  for (const present of presents) {
    flushUntil(present.ms);
    const changed = Object.keys(present.rows).map(Number).filter((r) => rows[r] !== present.rows[r]);
    for (const r of changed) rows[r] = present.rows[r];
    const [row, col, shape] = present.cursor;
    cursor = { row, col, shape };
    schedule(announcer.presented(present.ms, changed, present.border, cursor));
  }
  flushUntil(presents.at(-1).ms + after);
  return { said, refreshed, flushes };
}

const lines = (said) => said.map(([, line]) => line);
const row = (text) => text.padEnd(80);
const present = (ms, rows, { border = 0, cursor = [1, 1, 0] } = {}) => ({ ms, border, cursor, rows });

describe('the announcer', () => {
  test('a new screen is said whole, its worded lines only, once', () => {
    const { said } = play([
      present(0, { 1: row('  Novacaduceus'), 3: row('  ~~~~~~~~'), 5: row('    x  .  o   x'), 7: row('  Press a key 1') }, { border: 3 }),
      present(2000, {}, { border: 3 }),
    ]);
    assert.deepEqual(said, [[50, 'Novacaduceus'], [50, 'Press a key 1']]);
  });

  test("a row that keeps changing is never said while it moves, and its text is refreshed at most every ten seconds", () => {
    const heading = present(0, { 1: row('Title') }, { border: 1 });
    const steps = Array.from({ length: 200 }, (_, k) => present(1000 + 125 * k, { 21: row(`credits ${'.'.repeat(k % 60)}|`) }, { border: 1 }));
    const { said, refreshed, flushes } = play([heading, ...steps], 100);
    assert.deepEqual(lines(said), ['Title'], 'the heading only');
    const moving = refreshed.filter(([, r]) => r === 21).map(([ms]) => ms);
    assert.ok(moving.length >= 2, `refreshed now and then: ${moving}`);
    for (let k = 1; k < moving.length; ++k) assert.ok(moving[k] - moving[k - 1] >= REFRESH_MS, `refreshes at ${moving}`);
    // Nothing else wakes the page while the row moves: the new screen and the refreshes.
    const whileMoving = flushes.filter((ms) => ms <= steps.at(-1).ms);
    assert.ok(whileMoving.length <= 1 + Math.ceil(steps.at(-1).ms / REFRESH_MS), `flushed at ${whileMoving}`);
  });

  test('a row that stops moving is said as it stands once it has settled, not before', () => {
    const heading = present(0, { 1: row('Counter') }, { border: 4 });
    const steps = Array.from({ length: 40 }, (_, k) => present(1000 + 100 * k, { 5: row(`Fuel ${k}`) }, { border: 4 }));
    const { said } = play([heading, ...steps, present(6000, {}, { border: 4 })]);
    assert.deepEqual(said, [[50, 'Counter'], [steps.at(-1).ms + SETTLE_MS, 'Fuel 39']]);
  });

  test('a row that settles is said once, then not again while it stands', () => {
    const { said } = play([
      present(0, { 1: row('Menu') }, { border: 3 }),
      present(1000, { 10: row('You have 5 days left') }, { border: 3 }),
      present(1100, {}, { border: 3 }),
    ]);
    assert.deepEqual(said, [[50, 'Menu'], [1000 + SETTLE_MS, 'You have 5 days left']]);
  });

  test("an entry's prompt is said when its cursor comes, and what is typed into it is not", () => {
    const prompt = '          To Engines ? ';
    const { said } = play([
      present(0, { 1: row('Distribution') }, { border: 14 }),
      present(500, { 9: row(prompt) }, { border: 14, cursor: [10, 24, 1] }),
      present(1500, { 9: row(prompt + '1') }, { border: 14, cursor: [10, 25, 1] }),
      present(2000, { 9: row(prompt + '15') }, { border: 14, cursor: [10, 26, 1] }),
      present(3000, { 10: row('          To Life Support ? ') }, { border: 14, cursor: [11, 29, 1] }),
    ]);
    assert.deepEqual(lines(said), ['Distribution', 'To Engines ?', 'To Life Support ?']);
  });

  test('a row said three times within ten seconds is not said again until it calms down', () => {
    const counts = Array.from({ length: 6 }, (_, k) => present(1000 + 1000 * k, { 5: row(`Turn ${k}`) }, { border: 4 }));
    const later = present(30000, { 5: row('Turn 99') }, { border: 4 });
    const { said } = play([present(0, { 1: row('Voyage') }, { border: 4 }), ...counts, later]);
    assert.deepEqual(lines(said), ['Voyage', 'Turn 0', 'Turn 1', 'Turn 2', 'Turn 99']);
  });
});

// The destruction as the game presents it (tests/browser/record_destruction.cpp).
const destruction = JSON.parse(fs.readFileSync(path.join(here, 'destruction-stream.json'), 'utf8')).presents;

test('the destruction is said once, its heading and its outcome, and its frames not at all', () => {
  const { said } = play(destruction);
  const heard = lines(said);
  const from = heard.findLastIndex((line) => /In-flight problems/.test(line));
  assert.ok(from >= 0, `the voyage was said: ${JSON.stringify(heard)}`);
  assert.deepEqual(
    heard.slice(from + 1),
    ['Asteroid storm - Shields inoperative!', 'Your ship was destroyed', 'Press any key for another game'],
    `what was said from the voyage on (the stream's ${destruction.length} presents)`,
  );
});
