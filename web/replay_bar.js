// The replay's controls on the page: its position bar (elapsed and total time, draggable and
// moved by the keyboard, named for screen readers), a mark while it is paused, its speed, and
// the controls as buttons (Space, the arrows, '.', + and -, Esc as the keyboard has them),
// which send the replay the very keys. The module tells where the replay stands as it goes
// (novaJsReplayState); what the bar is moved to, it is told (novaSeek).

// "1:02.5": minutes, seconds and tenths, as the terminal's status line shows them.
export function clockText(millis) {
  const tenths = Math.floor(Math.max(0, millis) / 100);
  const seconds = Math.floor(tenths / 10) % 60;
  return `${Math.floor(tenths / 600)}:${String(seconds).padStart(2, '0')}.${tenths % 10}`;
}

// "2x", "0.25x".
export const speedText = (speed) => `${speed}x`;

// What a screen reader says of the position bar: whole seconds, so that a bar with the focus
// is not told anew ten times a second.
export function positionWords({ position, length, paused }) {
  const seconds = (millis) => clockText(millis).replace(/\.\d$/, '');
  return `${seconds(position)} of ${seconds(length)}${paused ? ', paused' : ''}`;
}

export class ReplayBar {
  // `elements`: { bar, position, elapsed, total, speed, paused, buttons }; `replay`: {
  // key(key, code) sends a key to the replay, seek(millis) moves it }.
  constructor({ bar, position, elapsed, total, speed, paused, buttons }, replay) {
    Object.assign(this, { bar, position, elapsed, total, speedMark: speed, pausedMark: paused });
    this.buttons = [...buttons];
    this.replay = replay;
    this.state = { position: 0, length: 0, speed: 1, paused: false };
    this.dragging = false;
    for (const button of this.buttons) {
      // A click keeps the focus where it was: in the game, for its keys.
      button.addEventListener('pointerdown', (event) => event.preventDefault());
      button.addEventListener('click', () => replay.key(button.dataset.key, button.dataset.code ?? ''));
    }
    // The bar counts seconds, to a tenth: what a screen reader says of it where it does not
    // take aria-valuetext (Chromium).
    const seek = () => replay.seek(Math.round(Number(position.value) * 1000));
    position.addEventListener('input', seek);
    position.addEventListener('change', seek);
    position.addEventListener('pointerdown', () => (this.dragging = true));
    document.addEventListener('pointerup', () => (this.dragging = false));
    document.addEventListener('pointercancel', () => (this.dragging = false));
  }

  show(shown) {
    this.bar.hidden = !shown;
  }

  // Where the replay stands now.
  update(state) {
    this.state = state;
    const { position, length, speed, paused } = state;
    const max = String(length / 1000);
    if (this.position.max !== max) this.position.max = max;
    // The thumb stays under the pointer that drags it.
    if (!this.dragging) this.position.value = String(position / 1000);
    this.position.setAttribute('aria-valuetext', positionWords(state));
    this.setText(this.elapsed, clockText(position));
    this.setText(this.total, clockText(length));
    this.setText(this.speedMark, speedText(speed));
    this.pausedMark.hidden = !paused;
    this.buttons.find((b) => b.dataset.key === ' ')?.setAttribute('aria-pressed', String(paused));
  }

  setText(element, text) {
    if (element.textContent !== text) element.textContent = text;
  }
}
