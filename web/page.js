// The page around the game. It draws the screen the game presents into canvases, turns the
// browser's keys, pastes and keypad taps into the game's keys, times the game's waits, sounds
// its tones with Web Audio, and after a game has ended starts another on a key. It keeps
// nothing anywhere but in memory. window.novaTest shows what the game presented and played.
'use strict';

(function () {
  const COLS = 80;
  const ROWS = 25;
  const CELLS = COLS * ROWS;
  const SHAPES = ['hidden', 'overwrite', 'insert'];
  const KEY = 1;  // what novaKey answers for a key of the game; 0: not ours, 2: refused
  // The PC's display: 70 frames a second; the cursor changes every 8 frames, blinking
  // characters every 16.
  const FRAME_MS = 1000 / 70;
  const CURSOR_FRAMES = 8;
  const BLINK_FRAMES = 16;
  // The tones' shape, as the terminal's synthesiser makes it: 1.5 ms ramps, about -15 dB.
  const RAMP = 0.0015;
  const PEAK = 6000 / 32768;
  const LEAD = 0.03;  // how far ahead of the audio clock the first tone is scheduled
  const BELL_HZ = 800;
  const BELL_SECONDS = 0.125;
  const REST_MS = 2000;

  const soundOff = new URLSearchParams(location.search).get('sound') === 'off';
  const consoleElement = document.getElementById('console');
  const screenElement = document.getElementById('screen');
  const keypad = document.getElementById('keypad');
  const again = document.getElementById('again');

  // ---- The screen as last presented ------------------------------------------------------

  const chars = new Uint8Array(CELLS).fill(32);
  const glyphs = new Uint32Array(CELLS).fill(32);
  const fg = new Uint8Array(CELLS).fill(7);
  const bg = new Uint8Array(CELLS);
  const blink = new Uint8Array(CELLS);
  let blinking = 0;  // cells with the blink flag
  let border = 0;
  let cursor = { index: 0, shape: 0 };
  let rgb = Array.from({ length: 16 }, () => [0, 0, 0]);
  let colours = rgb.map(css);
  let first = null;

  const hook = {
    frames: 0,
    tones: [],
    stops: 0,
    bells: 0,
    state: 'running',
    exitStatus: undefined,
    screen: () => snapshot(),
    firstScreen: () => first,
    keys: (texts) => typeTexts(texts),
  };

  function css(c) {
    return 'rgb(' + c[0] + ',' + c[1] + ',' + c[2] + ')';
  }

  function snapshot() {
    const rows = (cells, f) =>
      Array.from({ length: ROWS }, (_, r) => Array.from(cells.subarray(r * COLS, (r + 1) * COLS), f));
    return {
      chars: rows(chars),
      text: Array.from({ length: ROWS }, (_, r) =>
        String.fromCodePoint(...glyphs.subarray(r * COLS, (r + 1) * COLS))),
      fg: rows(fg),
      bg: rows(bg),
      blink: rows(blink, (b) => b === 1),
      border,
      cursor: {
        row: Math.floor(cursor.index / COLS) + 1,
        col: (cursor.index % COLS) + 1,
        shape: SHAPES[cursor.shape],
      },
    };
  }

  // ---- Drawing ---------------------------------------------------------------------------
  // The screen is a box in the border colour holding one canvas per row, each 80 cells of
  // cellWidth x cellHeight device pixels, one cell's width in from the box's edges; the box is
  // as large as whole device pixels allow in the window. A change re-uploads only the rows it
  // touches: with software compositing every changed canvas costs the browser in proportion
  // to its area, and most changes (a scrolling line, a pulsing prompt, the cursor) are one row.

  let cellWidth = 10;
  let cellHeight = 20;
  let baseline = 16;
  let font = '16px monospace';
  const rowCanvases = [];
  const rowContexts = [];
  for (let r = 0; r < ROWS; ++r) {
    const row = document.createElement('canvas');
    row.setAttribute('aria-hidden', 'true');
    screenElement.append(row);
    rowCanvases.push(row);
    rowContexts.push(row.getContext('2d', { alpha: false, desynchronized: true }));
  }
  let context = rowContexts[0];

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    let reserved = again.getBoundingClientRect().height + 8;
    if (getComputedStyle(keypad).display !== 'none') reserved += keypad.getBoundingClientRect().height + 8;
    const width = Math.floor(document.documentElement.clientWidth * ratio);
    const height = Math.floor(Math.max(window.innerHeight - reserved, 50) * ratio);
    const unit = Math.max(1, Math.floor(Math.min(width / (COLS + 2), height / (2 * ROWS + 2))));
    cellWidth = unit;
    cellHeight = 2 * unit;
    const px = (devicePixels) => devicePixels / ratio + 'px';
    screenElement.dataset.unit = String(unit);
    screenElement.style.width = px((COLS + 2) * unit);
    screenElement.style.height = px((2 * ROWS + 2) * unit);
    for (let r = 0; r < ROWS; ++r) {
      const row = rowCanvases[r];
      row.width = COLS * cellWidth;
      row.height = cellHeight;
      Object.assign(row.style, {
        left: px(unit),
        top: px(unit + r * cellHeight),
        width: px(COLS * cellWidth),
        height: px(cellHeight),
      });
    }

    // The system's monospace font, as large as fits a cell.
    context = rowContexts[0];
    context.font = '100px monospace';
    const advance = context.measureText('M').width / 100 || 0.6;
    const size = Math.max(1, Math.floor(Math.min(cellWidth / advance, cellHeight * 0.9)));
    font = size + 'px monospace';
    context.font = font;
    const metrics = context.measureText('Mg');
    const ascent = metrics.fontBoundingBoxAscent || size * 0.8;
    const descent = metrics.fontBoundingBoxDescent || size * 0.2;
    baseline = Math.round((cellHeight - ascent - descent) / 2 + ascent);
    // A canvas's size set anew resets its state.
    for (const rowContext of rowContexts) {
      rowContext.font = font;
      rowContext.textAlign = 'center';
      rowContext.textBaseline = 'alphabetic';
    }
    redrawAll();
  }

  function redrawAll() {
    drawBorder();
    for (let i = 0; i < CELLS; ++i) drawCell(i);
  }

  function drawBorder() {
    screenElement.style.backgroundColor = colours[border];
  }

  function phase(frames) {
    return Math.floor(performance.now() / FRAME_MS / frames) % 2 === 0;
  }

  function drawCell(i) {
    context = rowContexts[Math.floor(i / COLS)];
    const x = (i % COLS) * cellWidth;
    const y = 0;  // each row's own canvas
    context.fillStyle = colours[bg[i]];
    context.fillRect(x, y, cellWidth, cellHeight);
    if (!blink[i] || hook.state === 'ended' || phase(BLINK_FRAMES)) drawGlyph(glyphs[i], x, y, fg[i], bg[i]);
    if (cursor.shape !== 0 && i === cursor.index && phase(CURSOR_FRAMES)) {
      // The PC's cursors: two scan lines near the bottom of the cell, or its lower half.
      context.fillStyle = colours[fg[i]];
      if (cursor.shape === 1) {
        const top = Math.round((cellHeight * 13) / 16);
        context.fillRect(x, y + top, cellWidth, Math.max(1, Math.round((cellHeight * 15) / 16) - top));
      } else {
        const top = Math.round(cellHeight / 2);
        context.fillRect(x, y + top, cellWidth, Math.round((cellHeight * 15) / 16) - top);
      }
    }
  }

  function mix(f, b, share) {
    return css(rgb[f].map((v, k) => Math.round(v * share + rgb[b][k] * (1 - share))));
  }

  // Blocks and shades are drawn as rectangles, so that they meet seamlessly; the rest comes
  // from the font, kept inside its cell.
  function drawGlyph(code, x, y, f, b) {
    const halfWidth = Math.round(cellWidth / 2);
    const halfHeight = Math.round(cellHeight / 2);
    context.fillStyle = colours[f];
    switch (code) {
      case 0x20:
      case 0xa0:
        return;
      case 0x2588: context.fillRect(x, y, cellWidth, cellHeight); return;
      case 0x2580: context.fillRect(x, y, cellWidth, halfHeight); return;
      case 0x2584: context.fillRect(x, y + halfHeight, cellWidth, cellHeight - halfHeight); return;
      case 0x258c: context.fillRect(x, y, halfWidth, cellHeight); return;
      case 0x2590: context.fillRect(x + halfWidth, y, cellWidth - halfWidth, cellHeight); return;
      case 0x2591:
      case 0x2592:
      case 0x2593:
        context.fillStyle = mix(f, b, (code - 0x2590) / 4);
        context.fillRect(x, y, cellWidth, cellHeight);
        return;
      default:
        context.save();
        context.beginPath();
        context.rect(x, y, cellWidth, cellHeight);
        context.clip();
        context.fillText(String.fromCodePoint(code), x + cellWidth / 2, y + baseline);
        context.restore();
    }
  }

  // The cursor and blinking characters change with the PC's frame count; a timer runs only
  // while something on the screen blinks and the page is to be seen, to the next change of
  // what is shown: the cursor's every 8 frames, the characters' every 16. Each change redraws
  // only the cells it concerns.
  let blinkTimer = 0;
  let blinkShown = true;  // the characters' phase as last drawn

  function scheduleBlink() {
    const wanted = hook.state === 'running' && !document.hidden && (cursor.shape !== 0 || blinking > 0);
    if (!wanted) {
      clearTimeout(blinkTimer);
      blinkTimer = 0;
      return;
    }
    if (blinkTimer) return;
    const frames = cursor.shape !== 0 ? CURSOR_FRAMES : BLINK_FRAMES;
    const frame = performance.now() / FRAME_MS;
    const next = (Math.floor(frame / frames) + 1) * frames;
    blinkTimer = setTimeout(onBlink, (next - frame) * FRAME_MS + 1);
  }

  function onBlink() {
    blinkTimer = 0;
    const shown = phase(BLINK_FRAMES);
    const turned = blinking > 0 && shown !== blinkShown;
    blinkShown = shown;
    if (turned) for (let i = 0; i < CELLS; ++i) if (blink[i] && i !== cursor.index) drawCell(i);
    if (cursor.shape !== 0 || (turned && blink[cursor.index])) drawCell(cursor.index);
    scheduleBlink();
  }

  // ---- What the game calls (src/platform/web/library.js) ------------------------------------------

  let wake = null;  // resumes the game's current wait for a key

  const page = {
    palette(list) {
      rgb = list.map((c) => [(c >> 16) & 255, (c >> 8) & 255, c & 255]);
      colours = rgb.map(css);
    },

    present(cells, newBorder, cursorRow, cursorCol, cursorShape) {
      for (let k = 0; k < cells.length; k += 2) {
        const word = cells[k];
        const i = word & 0x7ff;
        const b = (word >>> 18) & 1;
        blinking += b - blink[i];
        fg[i] = (word >>> 11) & 15;
        bg[i] = (word >>> 15) & 7;
        blink[i] = b;
        chars[i] = word >>> 24;
        glyphs[i] = cells[k + 1];
        drawCell(i);
      }
      if (newBorder !== border) {
        border = newBorder;
        drawBorder();
      }
      const index = (cursorRow - 1) * COLS + (cursorCol - 1);
      if (index !== cursor.index || cursorShape !== cursor.shape) {
        const was = cursor.index;
        cursor = { index, shape: cursorShape };
        drawCell(was);
        drawCell(index);
      }
      hook.frames += 1;
      if (hook.frames === 1) first = snapshot();
      scheduleBlink();
    },

    waitForKey(millis, wakeUp) {
      let done = false;
      const resume = () => {
        if (done) return;
        done = true;
        clearTimeout(timer);
        if (wake === resume) wake = null;
        wakeUp();
      };
      const timer = setTimeout(resume, Math.ceil(millis));
      wake = resume;
    },

    sleep(millis, wakeUp) {
      setTimeout(wakeUp, Math.ceil(millis));
    },

    bell() {
      hook.bells += 1;
      whenAwake(() => {
        const start = audio.currentTime + 0.005;
        voice(BELL_HZ, start, start + BELL_SECONDS, RAMP);
      });
    },

    play(frequency, startMicros, durationMicros) {
      hook.tones.push({ frequency, startMicros, durationMicros });
      whenAwake(() => playTone(frequency, startMicros, durationMicros));
    },

    stop() {
      hook.stops += 1;
      stopTones();
    },
  };

  // Keys have come for the game: its wait ends now rather than at its timeout.
  function keysArrived() {
    const resume = wake;
    wake = null;
    if (resume) queueMicrotask(resume);
  }

  // ---- Sound -----------------------------------------------------------------------------
  // Each tone is a square wave scheduled on the audio clock at the tone's start and stop on
  // the page's timeline. A tone that starts exactly where the one before ends carries on the
  // same wave at full gain, as the synthesiser does.

  let audio = null;
  let offset = null;  // audio clock seconds minus timeline seconds
  const voices = new Set();
  let lastVoice = null;
  // The audio clock sleeps while nothing sounds, so that a page left waiting costs nothing;
  // tones that come meanwhile wait for it to wake, keeping their spacing.
  let held = [];
  let restTimer = 0;

  // In a key press or a tap: browsers let audio start only there. Once it has started, it
  // may sleep and wake at any time.
  function startAudio() {
    if (soundOff || audio) return;
    try {
      audio = new AudioContext();
      audio.addEventListener('statechange', onAudioState);
      if (audio.state === 'running') rest();
      else audio.resume().catch(() => {});
    } catch (error) {
      audio = null;
    }
  }

  function audioRunning() {
    return audio !== null && audio.state === 'running';
  }

  // Runs `sound` now, or once the sleeping audio clock has woken.
  function whenAwake(sound) {
    if (!audio || audio.state === 'closed') return;
    clearTimeout(restTimer);
    restTimer = 0;
    if (audio.state === 'running') {
      sound();
      return;
    }
    held.push(sound);
    audio.resume().catch(() => {});
  }

  function onAudioState() {
    offset = null;
    if (audio.state !== 'running') return;
    const sounds = held;
    held = [];
    for (const sound of sounds) sound();
    rest();
  }

  // Puts the audio clock to sleep once nothing has sounded for a while.
  function rest() {
    clearTimeout(restTimer);
    restTimer = 0;
    if (!audioRunning() || voices.size > 0) return;
    restTimer = setTimeout(() => {
      restTimer = 0;
      if (audioRunning() && voices.size === 0) audio.suspend();
    }, REST_MS);
  }

  function audioTime(micros) {
    const now = audio.currentTime;
    if (offset === null) offset = now + LEAD - performance.now() / 1000;
    let t = micros / 1e6 + offset;
    if (t < now) {
      // The clocks have drifted apart, or the audio fell behind: later tones keep the gap.
      offset += now + LEAD - t;
      t = now + LEAD;
    }
    return t;
  }

  function voice(frequency, start, end, ramp) {
    const oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = frequency;
    const gain = audio.createGain();
    gain.gain.value = 0;
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(PEAK, start + ramp);
    gain.gain.setValueAtTime(PEAK, end - ramp);
    gain.gain.linearRampToValueAtTime(0, end);
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(start);
    oscillator.stop(end);
    const made = { oscillator, gain, end, fadeAt: end - ramp, endMicros: -1, long: false };
    oscillator.onended = () => {
      voices.delete(made);
      gain.disconnect();
      if (lastVoice === made) lastVoice = null;
      if (voices.size === 0) rest();
    };
    voices.add(made);
    return made;
  }

  function playTone(frequency, startMicros, durationMicros) {
    if (durationMicros <= 0) return;
    const audible = frequency > 0 && 2 * frequency < audio.sampleRate;
    const seconds = durationMicros / 1e6;
    const previous = lastVoice;
    lastVoice = null;
    if (!audible) return;  // silence of that length
    if (previous && previous.long && previous.endMicros === startMicros && previous.end > audio.currentTime) {
      const gain = previous.gain.gain;
      const end = previous.end + seconds;
      const ramp = Math.min(RAMP, seconds / 2);
      gain.cancelScheduledValues(previous.fadeAt);
      gain.setValueAtTime(PEAK, end - ramp);
      gain.linearRampToValueAtTime(0, end);
      previous.oscillator.frequency.setValueAtTime(frequency, previous.end);
      previous.oscillator.stop(end);
      Object.assign(previous, { end, fadeAt: end - ramp, endMicros: startMicros + durationMicros,
                                long: seconds > 2 * RAMP });
      lastVoice = previous;
      return;
    }
    const start = audioTime(startMicros);
    const made = voice(frequency, start, start + seconds, Math.min(RAMP, seconds / 2));
    made.endMicros = startMicros + durationMicros;
    made.long = seconds > 2 * RAMP;
    lastVoice = made;
  }

  // Silence at once: what sounds fades out over one ramp, what is still to come never starts.
  function stopTones() {
    lastVoice = null;
    held = [];
    if (!audio) return;
    const now = audio.currentTime;
    for (const { oscillator, gain } of voices) {
      const param = gain.gain;
      if (param.cancelAndHoldAtTime) {
        param.cancelAndHoldAtTime(now);
      } else {
        param.cancelScheduledValues(now);
        param.setValueAtTime(param.value, now);
      }
      param.linearRampToValueAtTime(0, now + RAMP);
      oscillator.stop(now + RAMP);
    }
  }

  // ---- Keys ------------------------------------------------------------------------------

  let nova = null;  // the module
  const encoder = new TextEncoder();

  // Writes the texts one after another into the module's inbox; returns their byte lengths.
  function toInbox(parts) {
    const total = parts.reduce((sum, p) => sum + p.length, 0);
    const at = nova._novaInbox(total);
    let offsetInInbox = 0;
    for (const p of parts) {
      nova.HEAPU8.set(p, at + offsetInInbox);
      offsetInInbox += p.length;
    }
    return parts.map((p) => p.length);
  }

  // A key by its KeyboardEvent names; returns what novaKey answers.
  function sendKey(key, code, ctrl, alt, shift, meta) {
    const [keyLength, codeLength] = toInbox([encoder.encode(key), encoder.encode(code)]);
    const modifiers = (ctrl ? 1 : 0) | (alt ? 2 : 0) | (shift ? 4 : 0) | (meta ? 8 : 0);
    const verdict = nova._novaKey(keyLength, codeLength, modifiers);
    if (verdict !== 0) keysArrived();
    return verdict;
  }

  function typeTexts(texts) {
    if (hook.state === 'ended') {
      startRun();
      return;
    }
    for (const text of texts) {
      const bytes = Uint8Array.from(String(text), (c) => c.charCodeAt(0) & 255);
      nova._novaType(toInbox([bytes])[0]);
    }
    keysArrived();
  }

  function onKeyDown(event) {
    if (event.isComposing) return;
    startAudio();
    const ended = hook.state === 'ended';
    const verdict = sendKey(event.key, event.code, event.ctrlKey, event.altKey, event.shiftKey, event.metaKey);
    if (verdict === 0) return;
    // Only the game's keys are kept from the browser, and only while the game has the focus.
    event.preventDefault();
    if (ended && verdict === KEY) startRun();
  }

  function onPaste(event) {
    event.preventDefault();
    if (hook.state === 'ended') return;
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    const [length] = toInbox([encoder.encode(text.slice(0, 65536))]);
    nova._novaPaste(length);
    keysArrived();
  }

  function onKeypad(event) {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    startAudio();
    if (hook.state === 'ended') {
      startRun();
      return;
    }
    sendKey(button.dataset.key, '', false, false, false, false);
  }

  // ---- Games -----------------------------------------------------------------------------

  function startRun() {
    again.hidden = true;
    hook.state = 'running';
    hook.exitStatus = undefined;
    consoleElement.focus({ preventScroll: true });
    nova.ccall('novaRun', 'number', [], [], { async: true }).then(onEnded, onFailed);
  }

  // The game is over: nothing of it runs any more (no wait, no timer, no sound) until a key
  // starts the next one.
  function onEnded(status) {
    hook.state = 'ended';
    hook.exitStatus = status;
    wake = null;
    scheduleBlink();
    redrawAll();
    stopTones();
    clearTimeout(restTimer);
    restTimer = 0;
    if (audioRunning()) audio.suspend();
    again.hidden = false;
  }

  function onFailed(error) {
    onEnded(undefined);
    again.textContent = 'The game stopped unexpectedly (' + error + '). Reload the page to play again.';
  }

  function start() {
    createNova({ page }).then((module) => {
      nova = module;
      window.novaTest = hook;
      consoleElement.addEventListener('keydown', onKeyDown);
      consoleElement.addEventListener('paste', onPaste);
      keypad.addEventListener('pointerdown', (event) => event.preventDefault());
      keypad.addEventListener('click', onKeypad);
      again.addEventListener('click', () => { startAudio(); if (hook.state === 'ended') startRun(); });
      document.addEventListener('pointerdown', () => {
        startAudio();
        consoleElement.focus({ preventScroll: true });
      });
      window.addEventListener('resize', layout);
      document.addEventListener('visibilitychange', scheduleBlink);
      layout();
      startRun();
    });
  }

  start();
})();
