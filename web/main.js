// The page around the game, wired: the screen (screen.js) draws what the game presents, the
// mirror (mirror.js) gives it to screen readers, sound.js plays its tones, games.js runs one
// game after another in instances of the module (instance.js), input.js brings the player's
// keys, share.js copies a link to a game and downloads its recording and opens a recording
// file, and offline.js keeps the page for offline play. An address whose fragment carries a
// recording (replay_link.js) replays it. It keeps nothing anywhere but in memory (and the
// page's own files in the offline cache).

import { Games } from './games.js';
import { listenForInput } from './input.js';
import { Mirror } from './mirror.js';
import { ReplayBar } from './replay_bar.js';
import { keepOffline } from './offline.js';
import { asksForReplay, recordingOf } from './replay_link.js';
import { Screen } from './screen.js';
import { listenForSharing } from './share.js';
import { Sound } from './sound.js';

const element = (id) => document.getElementById(id);
const consoleElement = element('console');
const screenElement = element('screen');
const again = element('again');

let games = null;
const screen = new Screen(screenElement, consoleElement, () => games.running());
const mirror = new Mirror(element('rows'), element('said'), screen);
const sound = new Sound(new URLSearchParams(location.search).get('sound') === 'off');
const replayBar = new ReplayBar(
  {
    bar: element('replay'),
    position: element('replay-position'),
    elapsed: element('replay-elapsed'),
    total: element('replay-total'),
    speed: element('replay-speed'),
    paused: element('replay-paused'),
    buttons: element('replay').querySelectorAll('button[data-key]'),
  },
  {
    key: (key, code) => {
      games.startAudio();
      if (games.running()) games.key(key, code, 0);
    },
    seek: (millis) => games.seek(millis),
  },
);
// The replay's controls show while a replay runs, in the keypad's place on a phone; a game
// played from its title is no replay, and the address no longer says it is one.
const onChange = () => {
  const replaying = games.replaying() && games.running();
  replayBar.show(replaying);
  document.body.classList.toggle('replaying', replaying);
  if (!games.replaying() && games.running() && asksForReplay(location.hash)) {
    history.replaceState(null, '', location.pathname + location.search);
  }
};
games = new Games(
  { screen, mirror, sound, replayBar },
  { consoleElement, again, againWhat: element('again-what'), againShare: element('again-share') },
  onChange,
);

// The game a link carries, or a new one.
async function startFromAddress() {
  const recording = await recordingOf(location.hash);
  if (!recording) games.newGame();
  else if (recording.problem) games.refuse(`novacaduceus: the link: ${recording.problem}`);
  else games.replay(recording.bytes, 'the link');
}

listenForInput(
  {
    consoleElement,
    screenElement,
    keypad: element('keypad'),
    leave: element('leave'),
    help: element('help'),
    menu: element('menu'),
    replayBar: element('replay'),
    again,
  },
  games,
);
listenForSharing(
  {
    buttons: document.querySelectorAll('button[data-share]'),
    said: element('shared'),
    linkBox: element('link'),
    openFile: element('open-file'),
    fileInput: element('file'),
    menu: element('menu'),
  },
  games,
);
new ResizeObserver(() => screen.layout()).observe(consoleElement);
document.addEventListener('visibilitychange', () => screen.scheduleBlink());
// A link pasted into the address bar of the page already open.
window.addEventListener('hashchange', () => {
  if (asksForReplay(location.hash)) startFromAddress();
});
screen.layout();
startFromAddress();
keepOffline();
