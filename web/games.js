// One game after another: the instance of the module whose game runs or ran last, what the
// player's keys reach, and the end screen. When a game ends, or its module fails, the end
// screen says so and a key starts a new game: in the same instance after an end, in a new
// one after a failure.

import { GameInstance } from './instance.js';
import { VERDICTS, WAITS } from './page_contract.js';

export class Games {
  // `view`: { screen, mirror, sound }; `elements`: { consoleElement, again, againWhat }.
  constructor(view, { consoleElement, again, againWhat }) {
    this.view = view;
    this.consoleElement = consoleElement;
    this.again = again;
    this.againWhat = againWhat;
    this.state = 'running';  // or 'starting' (a module loading), 'ended'
    this.current = null;  // the instance whose game runs or ran last, while it lives
  }

  running() {
    return this.state === 'running';
  }

  waitingFor() {
    return this.current && this.running() ? this.current.waitingFor : WAITS.nothing;
  }

  startAudio() {
    this.view.sound.start();
  }

  // A key by its KeyboardEvent names; returns what the module answers.
  key(key, code, modifiers) {
    return this.current ? this.current.key(key, code, modifiers) : VERDICTS.key;
  }

  paste(text) {
    this.current?.paste(text);
  }

  // A new game: in the instance that ran the last, or in a new one when that one failed.
  newGame() {
    if (this.state === 'starting') return;
    if (this.current) {
      this.startRun(this.current);
      return;
    }
    this.state = 'starting';
    const instance = new GameInstance(this.view, (failing, error) => this.failed(failing, error));
    this.current = instance;
    instance.load().then(
      () => this.startRun(instance),
      (error) => this.failed(instance, error),
    );
  }

  startRun(instance) {
    if (instance !== this.current) return;
    this.again.hidden = true;
    this.state = 'running';
    this.consoleElement.focus({ preventScroll: true });
    instance.run().then(
      () => {
        if (instance === this.current) this.ended();
      },
      (error) => this.failed(instance, error),
    );
  }

  // The game is over: nothing of it runs any more (no wait, no timer, no sound) until a key
  // starts the next one.
  ended(what = 'The game has ended.') {
    if (this.state === 'ended') return;
    this.state = 'ended';
    const { screen, mirror, sound } = this.view;
    screen.scheduleBlink();
    screen.redrawAll();
    sound.sleep();
    this.againWhat.textContent = what;
    this.again.hidden = false;
    mirror.announce(what + ' Press any key for a new game.');
  }

  // The instance's module failed (it ran out of memory, or met an error of its own): it is
  // stopped, and the next game runs in a new one. Told once.
  failed(instance, error) {
    if (!instance.stop()) return;
    if (instance !== this.current) return;
    this.current = null;
    const text = String(error && error.message ? error.message : error);
    const why = instance.outOfMemory || /OOM|memory/i.test(text) ? 'it ran out of memory' : 'it met an error';
    this.state = 'running';  // so that ended() goes through once
    this.ended(`The game stopped: ${why}.`);
  }
}
