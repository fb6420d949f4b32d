// The replay's place in words (web/replay_bar.js), as the terminal's status line has it, and
// the name a recording is downloaded under (web/share.js).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { pageModule } from './page.mjs';

process.env.TZ = 'UTC';
const { clockText, positionWords, speedText } = await pageModule('replay_bar.js');
const { recordingName } = await pageModule('share.js');

test('the position as minutes, seconds and tenths, rounded down; the speed; the bar in words', () => {
  const cases = [[0, '0:00.0'], [99, '0:00.0'], [100, '0:00.1'], [9999, '0:09.9'], [62500, '1:02.5'], [600000, '10:00.0'], [-5, '0:00.0']];
  for (const [millis, text] of cases) assert.equal(clockText(millis), text, `${millis} ms`);
  assert.deepEqual([0.25, 1, 16].map(speedText), ['0.25x', '1x', '16x']);
  // In words, whole seconds: a bar with the focus is told anew once a second.
  assert.equal(positionWords({ position: 12945, length: 48000, paused: false }), '0:12 of 0:48');
  assert.equal(positionWords({ position: 12945, length: 48000, paused: true }), '0:12 of 0:48, paused');
});

test("a recording is downloaded under its file's name, else the time its header says it began", () => {
  const recording = (lines) => new TextEncoder().encode(`novacaduceus-recording 1\n${lines}\n\n\u00c5`);
  const started = recording('game 1.2\nwindow 80x25\nclock 5\nstarted 1798162417');
  assert.equal(recordingName(started), 'novacaduceus-2026-12-25-0133.nvr');
  assert.equal(recordingName(started, 'mission.NVR'), 'mission.NVR', "a file's own name");
  assert.equal(recordingName(started, 'the link'), 'novacaduceus-2026-12-25-0133.nvr', 'a link has no file name');
  assert.equal(recordingName(recording('game 1.2\nwindow 80x25\nclock 5')), 'novacaduceus.nvr', 'no start told');
});
