// The player's input as the page listens for it: the keyboard and pastes on the game's screen,
// the on-screen keypad, taps on the screen and the end screen, and the focus (F7 out of the
// game, Tab from the way out to the key help, the help folded or a click back into the game).
// What each event gives the game is keys.js's to say.

import { keyOf, pastedText, tapIsSpace, verdictOf } from './keys.js';

// `game`: { running(), replaying(), waitingFor() -> one of WAITS, key(key, code, modifiers) ->
// a verdict, paste(text), newGame(), startAudio() }.
export function listenForInput({ consoleElement, screenElement, keypad, leave, help, menu, replayBar, again }, game) {
  const focusGame = () => consoleElement.focus({ preventScroll: true });

  consoleElement.addEventListener('keydown', (event) => {
    const key = keyOf(event);
    if (key === null) return;
    if (key.leave) {
      event.preventDefault();
      leave.focus();
      return;
    }
    game.startAudio();
    const ended = !game.running();
    const { prevent, newGame } = verdictOf(game.key(key.key, key.code, key.modifiers), ended);
    if (!prevent) return;
    event.preventDefault();
    if (newGame) game.newGame();
  });

  consoleElement.addEventListener('paste', (event) => {
    event.preventDefault();
    if (game.running()) game.paste(pastedText(event.clipboardData));
  });

  keypad.addEventListener('pointerdown', (event) => event.preventDefault());
  keypad.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    game.startAudio();
    if (game.running()) game.key(button.dataset.key, '', 0);
    else game.newGame();
  });

  // A tap or click on the screen: the game's focus, and where Space goes on, Space; in a
  // replay always, which pauses it and goes on.
  screenElement.addEventListener('click', () => {
    game.startAudio();
    if (game.running() && (game.replaying() || tapIsSpace(game.waitingFor()))) game.key(' ', 'Space', 0);
  });

  // From the way out, Tab goes on to a replay's controls, or the key help, not back into the
  // game just after it; Shift+Tab goes on back through the page as usual.
  leave.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    (replayBar.hidden ? help.querySelector('summary') : replayBar.querySelector('input, button')).focus();
  });

  // The key help or the menu folded again: the keys go to the game again.
  for (const folding of [help, menu]) {
    folding.addEventListener('toggle', () => {
      if (!folding.open) focusGame();
    });
  }

  again.addEventListener('click', (event) => {
    event.stopPropagation();
    game.startAudio();
    if (!game.running()) game.newGame();
  });

  // Anywhere else on the page but the help, the menu and the way out: the game's focus.
  document.addEventListener('pointerdown', (event) => {
    if (event.target.closest('#help, #menu, #shared, #leave, #replay')) return;
    game.startAudio();
    focusGame();
  });
}
