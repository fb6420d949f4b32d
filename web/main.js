// The page around the game, wired: the screen (screen.js) draws what the game presents, the
// mirror (mirror.js) gives it to screen readers, sound.js plays its tones, games.js runs one
// game after another in instances of the module (instance.js), input.js brings the player's
// keys, and offline.js keeps the page for offline play. It keeps nothing anywhere but in
// memory (and the page's own files in the offline cache).

import { Games } from './games.js';
import { listenForInput } from './input.js';
import { Mirror } from './mirror.js';
import { keepOffline } from './offline.js';
import { Screen } from './screen.js';
import { Sound } from './sound.js';

const element = (id) => document.getElementById(id);
const consoleElement = element('console');
const screenElement = element('screen');
const again = element('again');

let games = null;
const screen = new Screen(screenElement, consoleElement, () => games.running());
const mirror = new Mirror(element('rows'), element('said'), screen);
const sound = new Sound(new URLSearchParams(location.search).get('sound') === 'off');
games = new Games({ screen, mirror, sound }, { consoleElement, again, againWhat: element('again-what') });

listenForInput(
  { consoleElement, screenElement, keypad: element('keypad'), leave: element('leave'), help: element('help'), again },
  games,
);
new ResizeObserver(() => screen.layout()).observe(consoleElement);
document.addEventListener('visibilitychange', () => screen.scheduleBlink());
screen.layout();
games.newGame();
keepOffline();
