// The WebAssembly page measured in Debian's headless Chromium: the time from navigation to
// the first title frame, the size of what is downloaded, and the CPU of the browser's whole
// process tree at the title and at an entry waiting for a key, beside an idle blank page.
// Prints medians beside each goal; it passes or fails nothing.
//
//   node bench.mjs [--pty FILE]
//
// FILE is the output of nova_pty_bench, whose CPU figures of the terminal game are printed
// beside the browser's. NOVA_BENCH_LOADS (10), NOVA_BENCH_WINDOWS (3) and
// NOVA_BENCH_SECONDS (5) set the number of loads, of CPU windows and their length.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { cpuPercentOver, launchChromium, pageDir, serve, sleep, waitForText } from './harness.mjs';

const loads = Number(process.env.NOVA_BENCH_LOADS ?? 10);
const windows = Number(process.env.NOVA_BENCH_WINDOWS ?? 3);
const windowSeconds = Number(process.env.NOVA_BENCH_SECONDS ?? 5);
const settleMillis = 3000;
// After a key: its click's audio runs, then the page suspends its audio context after 2 s of
// silence, and the audio service takes a few seconds more to go quiet.
const afterKeyMillis = 7000;
const ptyIndex = process.argv.indexOf('--pty');
const ptyOutput = ptyIndex > 0 ? fs.readFileSync(process.argv[ptyIndex + 1], 'utf8') : null;

function median(values) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function row(what, figure, goal) {
  console.log(`  ${what.padEnd(50)} ${figure.padStart(14)}   ${goal}`);
}

// The page's navigation start to the first animation frame after its first present, in ms:
// a watch put in before the page's own scripts looks at every animation frame until then.
function watchFirstFrame() {
  const look = () => {
    if (window.novaTest && window.novaTest.frames > 0) window.__firstFrameAt = performance.now();
    else requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

const watched = new WeakSet();

async function timeToFirstFrame(page, url) {
  if (!watched.has(page)) {
    await page.evaluateOnNewDocument(watchFirstFrame);
    watched.add(page);
  }
  await page.goto(url, { waitUntil: 'load' });
  const handle = await page.waitForFunction(() => window.__firstFrameAt, { timeout: 20000 });
  return handle.jsonValue();
}

// The median CPU of the browser's process tree over several windows, in % of one core.
async function cpuOf(pid) {
  const figures = [];
  for (let i = 0; i < windows; ++i) figures.push(await cpuPercentOver(pid, windowSeconds));
  return median(figures);
}

// The page's own work: the seconds its main thread spent in tasks (the game's module and
// script, style, layout and painting of the canvases) per second, over one window. The rest
// of the browser's CPU is compositing and presenting the frames those tasks produced.
async function mainThreadPercent(page) {
  const before = await page.metrics();
  const start = performance.now();
  await sleep(windowSeconds * 1000);
  const after = await page.metrics();
  return (100 * (after.TaskDuration - before.TaskDuration)) / ((performance.now() - start) / 1000);
}

const files = ['novacaduceus.wasm', 'novacaduceus.js'].map((name) => {
  const bytes = fs.readFileSync(path.join(pageDir, name));
  return { name, size: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
});

const server = await serve(pageDir);
const browser = await launchChromium();
const pid = browser.process().pid;
try {
  // Each cold load in a context of its own, with an empty cache; the warm ones reload one page.
  const cold = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    cold.push(await timeToFirstFrame(page, server.url));
    await context.close();
  }
  const warm = [];
  const warmPage = await browser.newPage();
  await warmPage.setViewport({ width: 1280, height: 800 });
  for (let i = 0; i < loads; ++i) warm.push(await timeToFirstFrame(warmPage, server.url));
  await warmPage.close();

  // CPU: only one page open at a time, each given a few seconds to settle first (a new
  // page's first seconds are its compiling and collecting, not its steady state).
  const blankPage = await browser.newPage();
  await blankPage.goto('about:blank');
  await sleep(settleMillis);
  const blankCpu = await cpuOf(pid);
  await blankPage.close();

  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await timeToFirstFrame(page, server.url);
  await sleep(settleMillis);
  const titleCpu = await cpuOf(pid);
  const titleMain = await mainThreadPercent(page);
  await page.keyboard.press('s');
  await waitForText(page, 'Instructions (Y/N) ?');
  await page.keyboard.press('y');
  await waitForText(page, 'Press any key to play');
  await sleep(afterKeyMillis);
  const keyWaitCpu = await cpuOf(pid);
  const keyWaitMain = await mainThreadPercent(page);
  await page.keyboard.press('x');
  await waitForText(page, 'To Engines ? ');
  await sleep(afterKeyMillis);
  const entryCpu = await cpuOf(pid);
  const entryMain = await mainThreadPercent(page);
  await page.close();

  const total = files.reduce((sum, f) => sum + f.size, 0);
  const totalGzipped = files.reduce((sum, f) => sum + f.gzipped, 0);
  const version = await browser.version();
  console.log(`browser-bench: build/web in ${version}, headless, 1280x800 (medians)`);
  row('measure', 'median', 'goal');
  row(`navigation to the first title frame, cold (${loads} loads)`, `${median(cold).toFixed(1)} ms`, 'reported');
  row(`navigation to the first title frame, warm (${loads} loads)`, `${median(warm).toFixed(1)} ms`, 'reported');
  for (const f of files) row(f.name, `${f.size} B`, `gzipped ${f.gzipped} B`);
  row('.wasm + .js', `${total} B`, 'under 1 MB (1,000,000 B)');
  row('.wasm + .js gzipped', `${totalGzipped} B`, 'what a compressing server sends');
  const windowsSaid = `${windows} x ${windowSeconds} s`;
  row(`CPU of Chromium, a blank page (${windowsSaid})`, `${blankCpu.toFixed(2)} %`, 'the browser alone');
  row(`CPU of Chromium, the title scrolling`, `${titleCpu.toFixed(2)} %`, 'reported');
  row(`CPU of Chromium, the instructions waiting for a key`, `${keyWaitCpu.toFixed(2)} %`, 'reported');
  row(`CPU of Chromium, an entry waiting for a key`, `${entryCpu.toFixed(2)} %`, 'reported');
  row('CPU of the page at the title (less the blank page)', `${(titleCpu - blankCpu).toFixed(2)} %`, 'under 2% of a core');
  row('CPU of the page at a key wait (less the blank page)', `${(keyWaitCpu - blankCpu).toFixed(2)} %`, 'under 2% of a core');
  row('CPU of the page at an entry (less the blank page)', `${(entryCpu - blankCpu).toFixed(2)} %`, 'cursor blinking');
  row("the page's main thread at the title", `${titleMain.toFixed(2)} %`, 'its own tasks, one window');
  row("the page's main thread at a key wait", `${keyWaitMain.toFixed(2)} %`, 'its own tasks, one window');
  row("the page's main thread at an entry", `${entryMain.toFixed(2)} %`, 'its own tasks, one window');
  if (ptyOutput) {
    for (const line of ptyOutput.split('\n')) {
      const match = /^\s*(CPU while the title scrolls|CPU while an entry waits for a key)\s+(\S+ %)/.exec(line);
      const said = { 'CPU while the title scrolls': 'the title', 'CPU while an entry waits for a key': 'an entry' };
      if (match) row(`CPU of the terminal game at ${said[match[1]]}`, match[2], 'nova_pty_bench, for comparison');
    }
  }
} finally {
  await browser.close();
  await server.close();
}
