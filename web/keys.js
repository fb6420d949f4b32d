// The player's keys: the keyboard, pasted text, the on-screen keypad and taps on the screen
// become the game's keys; the keys that lead out of the page, or that the game has no use
// for, stay the browser's, and F7 moves the focus out of the game. Only the game's keys are
// kept from the browser, and only while the game has the focus.

// Longer key or code names than this are no keyboard's (a script's synthetic event).
export const NAME_LIMIT = 32;
export const PASTE_LIMIT = 65536;
const KEY = 1;  // what the game answers for a key of its own; 0: not ours, 2: refused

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

function isBrowserKey(event) {
  return BROWSER_KEYS.some(
    (k) =>
      (k.key === undefined || k.key === event.key) &&
      (k.code === undefined || k.code === event.code) &&
      !!k.ctrl === event.ctrlKey &&
      !!k.alt === event.altKey,
  );
}

// What the game says it waits for (src/console/devices.h, KeyWait, in its order).
export const WAITS = Object.freeze({ nothing: 0, anyKey: 1, space: 2, choice: 3, entry: 4 });

// A tap on the screen is Space where Space goes on: at a wait for any key, or for Space.
export function tapIsSpace(waitingFor) {
  return waitingFor === WAITS.anyKey || waitingFor === WAITS.space;
}

// `game`: { running(), waitingFor() -> one of WAITS, key(key, code, modifiers) -> 0 | 1 | 2,
// paste(text), newGame(), startAudio() }.
export function attachKeys({ consoleElement, screenElement, keypad, leave, help, again }, game) {
  function onKeyDown(event) {
    if (event.isComposing) return;
    if (event.key === LEAVE_KEY && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      leave.focus();
      return;
    }
    if (isBrowserKey(event)) return;
    if (event.key.length > NAME_LIMIT || event.code.length > NAME_LIMIT) return;
    game.startAudio();
    const ended = !game.running();
    const modifiers =
      (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.shiftKey ? 4 : 0) | (event.metaKey ? 8 : 0);
    const verdict = game.key(event.key, event.code, modifiers);
    if (verdict === 0) return;
    event.preventDefault();
    if (ended && verdict === KEY) game.newGame();
  }

  function onPaste(event) {
    event.preventDefault();
    if (!game.running()) return;
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    game.paste(text.slice(0, PASTE_LIMIT));
  }

  function onKeypad(event) {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    game.startAudio();
    if (!game.running()) {
      game.newGame();
      return;
    }
    game.key(button.dataset.key, '', 0);
  }

  // A tap or click on the screen: the game's focus, and where Space goes on, Space.
  function onScreen() {
    game.startAudio();
    if (game.running() && tapIsSpace(game.waitingFor())) game.key(' ', 'Space', 0);
  }

  // From the way out, Tab goes on to the key help, not back into the game just after it;
  // Shift+Tab goes on back through the page as usual.
  function onLeaveKey(event) {
    if (event.key !== 'Tab' || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    help.querySelector('summary').focus();
  }

  // The key help folded again: the keys go to the game again.
  function onHelpToggle() {
    if (!help.open) consoleElement.focus({ preventScroll: true });
  }

  consoleElement.addEventListener('keydown', onKeyDown);
  consoleElement.addEventListener('paste', onPaste);
  keypad.addEventListener('pointerdown', (event) => event.preventDefault());
  keypad.addEventListener('click', onKeypad);
  screenElement.addEventListener('click', onScreen);
  leave.addEventListener('keydown', onLeaveKey);
  help.addEventListener('toggle', onHelpToggle);
  again.addEventListener('click', (event) => {
    event.stopPropagation();
    game.startAudio();
    if (!game.running()) game.newGame();
  });
  // Anywhere else on the page but the help and the way out: the game's focus.
  document.addEventListener('pointerdown', (event) => {
    if (event.target.closest('#help, #leave')) return;
    game.startAudio();
    consoleElement.focus({ preventScroll: true });
  });
}
