// The benchmark's anchor: xterm.js (its default DOM renderer) in an 80x25 terminal, replaying
// the bytes the terminal game wrote at its title (title-stream.json, made by
// record_title.py) at the times it wrote them, over and over. window.anchorFrames counts writes.
'use strict';

(async function () {
  const stream = await (await fetch('title-stream.json')).json();
  const chunks = stream.chunks.map(([ms, base64]) => [ms, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))]);
  const fontSize = Number(new URLSearchParams(location.search).get('font') ?? 26);
  const term = new Terminal({ cols: stream.cols, rows: stream.rows, fontSize, fontFamily: 'monospace' });
  term.open(document.getElementById('terminal'));
  window.anchorFrames = 0;
  // One pass of the recording after another, each write at its own time from the pass's start.
  const length = stream.seconds * 1000;
  let passStart = performance.now();
  let next = 0;
  function step() {
    if (next === chunks.length) {
      next = 0;
      passStart += length;
    }
    const [ms, bytes] = chunks[next];
    const wait = passStart + ms - performance.now();
    if (wait > 0) {
      setTimeout(step, wait);
      return;
    }
    term.write(bytes);
    window.anchorFrames += 1;
    next += 1;
    step();
  }
  step();
})();
