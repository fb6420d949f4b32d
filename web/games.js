// One game after another: the instance of the module whose game runs or ran last, what the
// player's keys reach, and the end screen. A game is played from its title, recorded as it
// goes, or a recording is replayed at its pace. When a game or a replay ends, or its module
// fails, the end screen says so and a key starts a new game: in the same instance after an
// end, in a new one after a failure. A replay asked for while something runs sets that
// instance aside for good and runs in a new one.

import { GameInstance } from './instance.js';
import { VERDICTS, WAITS } from './page_contract.js';

export class Games {
  // `view`: { screen, mirror, sound, replayBar }; `elements`: { consoleElement, again, againWhat,
  // againShare };
  // `onChange()`: what runs, or whether it has ended, has changed.
  constructor(view, { consoleElement, again, againWhat, againShare = null }, onChange = () => {}) {
    this.view = view;
    this.consoleElement = consoleElement;
    this.again = again;
    this.againWhat = againWhat;
    this.againShare = againShare;  // the end screen's buttons that share what ran
    this.onChange = onChange;
    this.state = 'running';  // or 'starting' (a module loading), 'ended'
    this.current = null;  // the instance whose game runs or ran last, while it lives
    this.wanted = { replay: null };  // what the next run is: a game, or { replay: { bytes, name } }
    this.shown = null;  // what runs or ran last: { replay: ... } as wanted, once it has started
  }

  running() {
    return this.state === 'running';
  }

  // A replay runs, or ran last.
  replaying() {
    return !!this.shown?.replay;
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

  // The replay that runs goes to `millis` into its recording.
  seek(millis) {
    if (this.running() && this.replaying()) this.current?.seek(millis);
  }

  // The recording of the game that runs or ran last, or the one replayed: { bytes, name }
  // (name: the file's, or null), or null when there is none.
  recording() {
    if (!this.shown) return null;
    if (this.shown.replay) return this.shown.replay;
    const bytes = this.current?.recording();
    return bytes && bytes.length > 0 ? { bytes, name: null } : null;
  }

  // A new game, from its title.
  newGame() {
    this.start({ replay: null });
  }

  // The recording `bytes` replayed; `name` says where it came from in a refusal.
  replay(bytes, name) {
    this.start({ replay: { bytes, name } });
  }

  // A recording that will not replay: what runs is set aside, the refusal shows on the end
  // screen, and a key starts a new game. `line` names the source and what is wrong with it.
  refuse(line) {
    if (this.current && this.state !== 'ended') this.setAside();
    this.state = 'running';  // so that ended() goes through once
    this.ended(line, { refused: true });
  }

  // The instance that runs or loads is stopped for good: its game never goes on.
  setAside() {
    this.current.stop();
    this.current = null;
  }

  start(wanted) {
    this.wanted = wanted;
    if (this.state === 'starting') return;  // the instance loading runs what is wanted last
    // Only a replay comes while something runs.
    if (this.current && this.state === 'running') this.setAside();
    if (this.current) {
      this.begin(this.current);
      return;
    }
    this.state = 'starting';
    const instance = new GameInstance(this.view, (failing, error) => this.failed(failing, error));
    this.current = instance;
    instance.load().then(
      () => this.begin(instance),
      (error) => this.failed(instance, error),
    );
  }

  begin(instance) {
    if (instance !== this.current) return;
    const wanted = this.wanted;
    this.again.hidden = true;
    this.state = 'running';
    this.consoleElement.focus({ preventScroll: true });
    let run;
    if (wanted.replay) {
      const problem = instance.loadReplay(wanted.replay.bytes);
      if (instance !== this.current) return;  // the module failed
      if (problem) {
        this.ended(`novacaduceus: ${wanted.replay.name}: ${problem}`, { refused: true });
        return;
      }
      run = instance.replay();
    } else {
      run = instance.run();
    }
    this.shown = wanted;
    this.onChange();
    run.then(
      () => {
        if (instance === this.current) this.ended(this.endOf(instance));
      },
      (error) => this.failed(instance, error),
    );
  }

  // What the end screen says of the game or the replay that has ended.
  endOf(instance) {
    if (!this.shown.replay) return 'The game has ended.';
    const problem = instance.replayProblem();
    return problem ? `novacaduceus: ${this.shown.replay.name}: ${problem}` : 'The replay has ended.';
  }

  // The game is over: nothing of it runs any more (no wait, no timer, no sound) until a key
  // starts the next one. `refused`: no game ran, a recording was refused.
  ended(what = 'The game has ended.', { refused = false } = {}) {
    if (this.state === 'ended') return;
    this.state = 'ended';
    if (refused) this.shown = null;
    const { screen, mirror, sound } = this.view;
    screen.scheduleBlink();
    screen.redrawAll();
    sound.sleep();
    this.againWhat.textContent = what;
    if (this.againShare) this.againShare.hidden = !this.recording();
    this.again.hidden = false;
    this.onChange();
    mirror.announce(what + ' Press any key for a new game.');
  }

  // The instance's module failed (it ran out of memory, or met an error of its own): it is
  // stopped, and the next game runs in a new one. Told once.
  failed(instance, error) {
    if (!instance.stop()) return;
    if (instance !== this.current) return;
    this.current = null;
    this.shown = null;
    const text = String(error && error.message ? error.message : error);
    const why = instance.outOfMemory || /OOM|memory/i.test(text) ? 'it ran out of memory' : 'it met an error';
    this.state = 'running';  // so that ended() goes through once
    this.ended(`The game stopped: ${why}.`);
  }
}
