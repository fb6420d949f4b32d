// A game instance (web/instance.js) owns its module's doors, timers and wait: a key ends the
// wait of its own game only, and a stopped instance never wakes its game or reaches the page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { pageModule } from './page.mjs';

const { GameInstance } = await pageModule('instance.js');
const { VERDICTS } = await pageModule('page_contract.js');

// An instance with a module that answers every key with `verdict`, and a view that counts
// what reaches it.
function instance(verdict = VERDICTS.key) {
  const reached = { presents: 0, tones: 0 };
  const view = {
    screen: { present: () => (reached.presents += 1), cells: { takeChangedRows: () => [] }, cursorPlace: () => ({}) },
    mirror: { presented: () => {} },
    sound: { play: () => (reached.tones += 1), stop: () => {}, bell: () => {} },
  };
  const failures = [];
  const made = new GameInstance(view, (failed, error) => failures.push(error));
  made.nova = {
    HEAPU8: new Uint8Array(64),
    _novaInbox: () => 0,
    _novaKey: () => verdict,
    _novaPaste: () => {},
  };
  return { made, reached, failures };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

test("a key ends the wait of its own instance's game at once, and no other's", async () => {
  const one = instance();
  const other = instance();
  const woken = [];
  one.made.doors.waitForKey(60000, () => woken.push('one'));
  other.made.doors.waitForKey(60000, () => woken.push('other'));
  one.made.key('a', 'KeyA', 0);
  await settle();
  assert.deepEqual(woken, ['one']);
  assert.equal(one.made.timers.size, 0, "the woken wait's timer is cancelled");
  assert.equal(other.made.timers.size, 1, 'the other still waits');
  other.made.stop();
});

test('a key that is not the game\'s leaves the wait standing', async () => {
  const { made } = instance(VERDICTS.notOurs);
  let woken = 0;
  made.doors.waitForKey(60000, () => (woken += 1));
  assert.equal(made.key('F5', 'F5', 0), VERDICTS.notOurs);
  await settle();
  assert.equal(woken, 0);
  made.stop();
});

test('a wait ends once at its timeout, and a key after it wakes nothing', async () => {
  const { made } = instance();
  let woken = 0;
  made.doors.waitForKey(1, () => (woken += 1));
  await new Promise((resolve) => setTimeout(resolve, 20));
  made.key('a', 'KeyA', 0);
  await settle();
  assert.equal(woken, 1);
});

test('a stopped instance: its timers never fire, its doors reach nothing, its calls do nothing', async () => {
  const { made, reached } = instance();
  let woken = 0;
  made.doors.waitForKey(1, () => (woken += 1));
  made.doors.sleep(1, () => (woken += 1));
  assert.equal(made.stop(), true, 'stopped the first time');
  assert.equal(made.stop(), false, 'and only then');
  await new Promise((resolve) => setTimeout(resolve, 20));
  made.doors.present([], 0, 1, 1, 0);
  made.doors.play(300, 0, 27000);
  assert.deepEqual({ woken, ...reached }, { woken: 0, presents: 0, tones: 0 });
  assert.equal(made.call(() => 'ran'), 0, 'a call into the stopped module');
});

test('a fault in a call into the module is reported, and the call answers nothing', () => {
  const { made, failures } = instance();
  const fault = new Error('Aborted(OOM)');
  assert.equal(made.call(() => { throw fault; }), 0);
  assert.deepEqual(failures, [fault]);
});
