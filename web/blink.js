// The blink schedule: the PC's display shows 70 frames a second; the cursor turns on or off
// every 8 frames, blinking characters every 16. A timer runs only while something on the
// screen blinks and the page is to be seen, to the next change of what is shown, and each
// change redraws only the cells it concerns. Pure: times in the page's milliseconds.

export const FRAME_MS = 1000 / 70;
export const CURSOR_FRAMES = 8;
export const BLINK_FRAMES = 16;

// Whether what turns every `frames` frames is on at `now`.
export function isOn(now, frames) {
  return Math.floor(now / FRAME_MS / frames) % 2 === 0;
}

// Milliseconds from `now` to the next change, just past it; null when nothing blinks.
export function untilNextTurn(now, cursorShown, blinking) {
  if (!cursorShown && blinking === 0) return null;
  const frames = cursorShown ? CURSOR_FRAMES : BLINK_FRAMES;
  const frame = now / FRAME_MS;
  return ((Math.floor(frame / frames) + 1) * frames - frame) * FRAME_MS + 1;
}

// What blinking characters show, as last drawn: whether a turn at `now` changed it.
export class BlinkPhase {
  constructor() {
    this.shown = true;
  }

  turned(now, blinking) {
    const shown = isOn(now, BLINK_FRAMES);
    const turned = blinking > 0 && shown !== this.shown;
    this.shown = shown;
    return turned;
  }
}
