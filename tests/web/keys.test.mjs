// Key translation (web/keys.js): what a keyboard event, a tap and a paste give the game, and
// the keys that stay the browser's; and the bytes a key's names take in the module's inbox.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { pageModule } from './page.mjs';

const { NAME_LIMIT, PASTE_LIMIT, keyOf, pastedText, tapIsSpace, verdictOf } = await pageModule('keys.js');
const { MODIFIERS, VERDICTS, WAITS } = await pageModule('page_contract.js');
const { toInbox } = await pageModule('instance.js');

const keydown = (fields) => ({
  key: '', code: '', ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, isComposing: false, ...fields,
});
const game = (key, code, modifiers = 0) => ({ key, code, modifiers });
const { ctrl, alt, shift, meta } = MODIFIERS;

describe('a keydown', () => {
  const cases = [
    // what, the event, what the page makes of it
    ['a letter goes to the game', { key: 'a', code: 'KeyA' }, game('a', 'KeyA')],
    ['Shift+Tab is the game\'s', { key: 'Tab', code: 'Tab', shiftKey: true }, game('Tab', 'Tab', shift)],
    ['Ctrl+C is the game\'s', { key: 'c', code: 'KeyC', ctrlKey: true }, game('c', 'KeyC', ctrl)],
    ['every modifier has its bit', { key: 'F1', code: 'F1', ctrlKey: true, altKey: true, shiftKey: true, metaKey: true },
      game('F1', 'F1', ctrl | alt | shift | meta)],
    ['F7 leaves the game', { key: 'F7', code: 'F7' }, { leave: true }],
    ['Shift+F7 leaves too', { key: 'F7', code: 'F7', shiftKey: true }, { leave: true }],
    ['Ctrl+F7 is the game\'s', { key: 'F7', code: 'F7', ctrlKey: true }, game('F7', 'F7', ctrl)],
    ['F5 reloads', { key: 'F5', code: 'F5' }, null],
    ['F6 and Ctrl+L reach the address bar', { key: 'l', code: 'KeyL', ctrlKey: true }, null],
    ['Ctrl+Shift+L too', { key: 'L', code: 'KeyL', ctrlKey: true, shiftKey: true }, null],
    ['Ctrl+Alt+L is the game\'s', { key: 'l', code: 'KeyL', ctrlKey: true, altKey: true }, game('l', 'KeyL', ctrl | alt)],
    ['Alt+D reaches the address bar', { key: 'd', code: 'KeyD', altKey: true }, null],
    ['Ctrl+Tab changes tabs', { key: 'Tab', code: 'Tab', ctrlKey: true }, null],
    ['Ctrl+Shift+Tab too', { key: 'Tab', code: 'Tab', ctrlKey: true, shiftKey: true }, null],
    ['Ctrl+0 is the zoom by where it lies, whatever it types', { key: 'à', code: 'Digit0', ctrlKey: true }, null],
    ['Alt+Left goes back', { key: 'ArrowLeft', code: 'ArrowLeft', altKey: true }, null],
    ['Left is the game\'s', { key: 'ArrowLeft', code: 'ArrowLeft' }, game('ArrowLeft', 'ArrowLeft')],
    ['a key being composed waits for its character', { key: 'a', code: 'KeyA', isComposing: true }, null],
    ['a key name no keyboard has is left alone', { key: 'x'.repeat(NAME_LIMIT + 1), code: 'KeyX' }, null],
    ['and a code name', { key: 'x', code: 'K'.repeat(NAME_LIMIT + 1) }, null],
    ['a name of the longest length goes on', { key: 'x'.repeat(NAME_LIMIT), code: 'KeyX' }, game('x'.repeat(NAME_LIMIT), 'KeyX')],
  ];
  for (const [what, event, want] of cases) test(what, () => assert.deepEqual(keyOf(keydown(event)), want));
});

test("the module's answer: kept from the browser unless not the game's; between games, a key starts one", () => {
  const cases = [
    [VERDICTS.notOurs, false, { prevent: false, newGame: false }],
    [VERDICTS.key, false, { prevent: true, newGame: false }],
    [VERDICTS.refused, false, { prevent: true, newGame: false }],
    [VERDICTS.notOurs, true, { prevent: false, newGame: false }],
    [VERDICTS.key, true, { prevent: true, newGame: true }],
    [VERDICTS.refused, true, { prevent: true, newGame: false }],
  ];
  for (const [verdict, ended, want] of cases) assert.deepEqual(verdictOf(verdict, ended), want, `${verdict}, ended ${ended}`);
});

test('a tap is Space at a wait for any key or for Space, and nothing elsewhere', () => {
  const space = Object.entries(WAITS).filter(([, code]) => tapIsSpace(code)).map(([name]) => name);
  assert.deepEqual(space.sort(), ['anyKey', 'space']);
});

test('a paste gives the game its plain text, up to the limit', () => {
  const clipboard = (text) => ({ getData: (type) => (type === 'text/plain' ? text : 'other') });
  assert.equal(pastedText(clipboard('150')), '150');
  assert.equal(pastedText(clipboard('9'.repeat(PASTE_LIMIT + 10))).length, PASTE_LIMIT);
  assert.equal(pastedText(null), '', 'a paste without a clipboard');
});

test("a key's names go into the inbox as UTF-8, one after the other, with their byte lengths", () => {
  const module = { HEAPU8: new Uint8Array(32), asked: [], _novaInbox(size) { this.asked.push(size); return 8; } };
  const encoder = new TextEncoder();
  assert.deepEqual(toInbox(module, [encoder.encode('é'), encoder.encode('KeyE')]), [2, 4]);
  assert.deepEqual(module.asked, [6], 'room for both at once');
  assert.deepEqual([...module.HEAPU8.subarray(8, 14)], [0xc3, 0xa9, ...encoder.encode('KeyE')]);
});
