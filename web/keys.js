// Key translation: what a keyboard event, a keypad button, a tap or a paste gives the game,
// and which keys stay the browser's. Pure: the listeners that call it are in input.js, and
// the names of what the module answers are its own (page_contract.js, made from the C++).

import { MODIFIERS, VERDICTS, WAITS } from './page_contract.js';

// Longer key or code names than this are no keyboard's (a script's synthetic event).
export const NAME_LIMIT = 32;
// Pasted text beyond this is not handed to the game.
export const PASTE_LIMIT = 65536;

// The browser's keys, whatever the game would make of them: the address bar (F6, Ctrl+L,
// Alt+D), the tabs (Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageUp/PageDown, Ctrl+W), zoom
// (Ctrl+Minus, Ctrl+Plus, Ctrl+0), history (Alt+Left, Alt+Right, Alt+Home), reloading (F5),
// full screen (F11) and the developer tools (F12).
export const BROWSER_KEYS = [
  { key: 'F5' }, { key: 'F6' }, { key: 'F11' }, { key: 'F12' },
  { key: 'Tab', ctrl: true }, { key: 'PageUp', ctrl: true }, { key: 'PageDown', ctrl: true },
  { code: 'KeyL', ctrl: true }, { code: 'KeyW', ctrl: true }, { code: 'KeyD', alt: true },
  { code: 'Minus', ctrl: true }, { code: 'Equal', ctrl: true }, { code: 'Digit0', ctrl: true },
  { code: 'NumpadSubtract', ctrl: true }, { code: 'NumpadAdd', ctrl: true }, { code: 'Numpad0', ctrl: true },
  { key: 'ArrowLeft', alt: true }, { key: 'ArrowRight', alt: true }, { key: 'Home', alt: true },
];
// The page's own way out: the focus goes to the link before the screen.
export const LEAVE_KEY = 'F7';

export function isBrowserKey(event) {
  return BROWSER_KEYS.some(
    (k) =>
      (k.key === undefined || k.key === event.key) &&
      (k.code === undefined || k.code === event.code) &&
      !!k.ctrl === event.ctrlKey &&
      !!k.alt === event.altKey,
  );
}

// The modifiers held, as the bits the module reads.
export function modifierBits(event) {
  return (
    (event.ctrlKey ? MODIFIERS.ctrl : 0) |
    (event.altKey ? MODIFIERS.alt : 0) |
    (event.shiftKey ? MODIFIERS.shift : 0) |
    (event.metaKey ? MODIFIERS.meta : 0)
  );
}

// What a keydown means: { leave: true } for the way out, null for a key the page leaves
// alone (the browser's, one being composed, a name no keyboard has), or what goes to the
// module: { key, code, modifiers }.
export function keyOf(event) {
  if (event.isComposing) return null;
  if (event.key === LEAVE_KEY && !event.ctrlKey && !event.altKey && !event.metaKey) return { leave: true };
  if (isBrowserKey(event)) return null;
  if (event.key.length > NAME_LIMIT || event.code.length > NAME_LIMIT) return null;
  return { key: event.key, code: event.code, modifiers: modifierBits(event) };
}

// What the module's answer to a key means for the event: whether it is kept from the
// browser, and whether, between games, it starts a new one.
export function verdictOf(verdict, ended) {
  return { prevent: verdict !== VERDICTS.notOurs, newGame: ended && verdict === VERDICTS.key };
}

// A tap on the screen is Space where Space goes on: at a wait for any key, or for Space.
export function tapIsSpace(waitingFor) {
  return waitingFor === WAITS.anyKey || waitingFor === WAITS.space;
}

// The text of a paste that the game is given.
export function pastedText(clipboardData) {
  return (clipboardData ? clipboardData.getData('text/plain') : '').slice(0, PASTE_LIMIT);
}
