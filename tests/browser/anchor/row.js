// The benchmark's floor: the least a canvas page can do for a scrolling line, one canvas row
// of the screen's size redrawn with one line of text 8 times a second, with the same canvas
// settings as the page's (CPU-backed, synchronised). window.anchorFrames counts the redraws.
'use strict';

const context = document.querySelector('canvas').getContext('2d', {
  alpha: false,
  willReadFrequently: true,
});
const text = 'Zandravelle Productions . . . . . . . . . . Software for the stars . . . . . . . ';
context.font = '24px monospace';
window.anchorFrames = 0;
setInterval(() => {
  const n = window.anchorFrames++ % text.length;
  context.fillStyle = '#0000af';
  context.fillRect(0, 0, 1200, 30);
  context.fillStyle = '#ffff5f';
  context.fillText(text.slice(n) + text.slice(0, n), 0, 24);
}, 125);
