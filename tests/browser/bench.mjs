// The WebAssembly page measured in Debian's headless Chromium: the time from navigation to
// the first title frame, the size of what is downloaded, and the CPU of the browser's whole
// process tree at the title, at a key wait and at an entry, less an idle blank page's. The
// CPU is measured with each way of compositing (software, and SwiftShader's emulated GPU),
// beside an anchor: xterm.js (its DOM renderer) replaying the terminal game's own title bytes
// at their timing (title-stream.json), and beside the page with its row canvases' other
// backing (willReadFrequently flipped), which is how the page's setting was chosen, and beside
// the floor of any canvas page: one canvas row redrawn 8 times a second (anchor/row.html).
// The title and the floor are measured side by side: in rounds, each the floor's page and
// then the game's, each settled and measured over one long window, so that the ratio of each
// round is taken at one load of the machine; the ratios' median and spread are printed. Each
// page measured is looked at once its window ends: one whose canvases the browser leaves out
// of its frames costs less than one it shows, so a figure of a blank page says so. The pages
// measured at the title are the game's as built, without the browser test's hook.
// Prints medians beside each goal; it passes or fails nothing.
//
//   node bench.mjs [--pty FILE]
//
// FILE is the output of nova_pty_bench, whose CPU figures of the terminal game are printed
// beside the browser's. NOVA_BENCH_LOADS (10), NOVA_BENCH_WINDOWS (3), NOVA_BENCH_SECONDS (5)
// set the number of loads, of CPU windows and their length; NOVA_BENCH_ROUNDS (3) and
// NOVA_BENCH_ROUND_SECONDS (15) the rounds of the title beside the floor and their windows;
// NOVA_BENCH_COMPOSITORS (software,swiftshader) the ways of compositing measured.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { compositors, cpuPercentOver, launchChromium, pageDir, readPng, serve, sleep, waitForText } from './harness.mjs';
import { pageHook } from './page_hook.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const loads = Number(process.env.NOVA_BENCH_LOADS ?? 10);
const windows = Number(process.env.NOVA_BENCH_WINDOWS ?? 3);
const windowSeconds = Number(process.env.NOVA_BENCH_SECONDS ?? 5);
const rounds = Number(process.env.NOVA_BENCH_ROUNDS ?? 3);
const roundSeconds = Number(process.env.NOVA_BENCH_ROUND_SECONDS ?? 15);
const measured = (process.env.NOVA_BENCH_COMPOSITORS ?? 'software,swiftshader').split(',');
for (const name of measured) if (!compositors[name]) throw new Error(`no compositor "${name}"`);
// A new page's first seconds are its compiling (the module's hot code is compiled again at
// the top tier in the background) and collecting, not its steady state.
const settleMillis = 10000;
// The game's page at the title goes on compiling its functions at the top tier, on the
// renderer's worker threads, for half a minute or so: 15 s after loading they still took
// 0.4-0.7 % of a core, 30 s after 0.1 %, as long after as later.
const titleSettleMillis = 40000;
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
  console.log(`  ${what.padEnd(54)} ${figure.padStart(14)}   ${goal}`);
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

// Put in before the page's scripts: every 2D context the page asks for gets the other
// backing than the page asks for (a CPU one for a GPU one, and the other way round).
function flipCanvasBacking() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, options = {}) {
    if (kind !== '2d') return getContext.call(this, kind, options);
    window.__flippedTo = !options.willReadFrequently;
    return getContext.call(this, kind, { ...options, willReadFrequently: !options.willReadFrequently });
  };
}

// The title beside the floor in `rounds` rounds: { row, title } for each round, in % of one
// core. Each page is looked at after its window, and `unseen` collects those that show nothing.
async function titleBesideFloor(browser, pid, unseen) {
  const out = [];
  for (let i = 0; i < rounds; ++i) {
    const rowPage = await newPage(browser, []);
    await rowPage.goto(anchor.url + 'row.html', { waitUntil: 'load' });
    await sleep(settleMillis);
    const row = await cpuPercentOver(pid, roundSeconds);
    if (!(await showsSomething(rowPage, 'canvas'))) unseen.add('the floor');
    await rowPage.close();
    const page = await newPage(browser, []);
    await openBarePage(page, server.url);
    await sleep(titleSettleMillis);
    out.push({ row, title: await cpuPercentOver(pid, roundSeconds) });
    if (!(await showsSomething(page, '#screen'))) unseen.add('the title');
    await page.close();
  }
  return out;
}

// Whether the element shows anything on a screenshot: some pixel inside it, away from its
// edges, of a colour far from the one most of it shows (a blank canvas is one colour).
async function showsSomething(page, selector) {
  const box = await page.evaluate((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { x: r.left + 8, y: r.top + 8, width: r.width - 16, height: r.height - 16 };
  }, selector);
  const png = readPng(await page.screenshot({ clip: box }));
  const counts = new Map();
  const pixels = [];
  for (let y = 0; y < png.height; y += 2) {
    for (let x = 0; x < png.width; x += 2) {
      const p = png.pixel(x, y);
      pixels.push(p);
      const key = p.join(',');
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  const most = [...counts.entries()].reduce((a, b) => (b[1] > a[1] ? b : a))[0].split(',').map(Number);
  return pixels.some((p) => p.reduce((sum, v, k) => sum + Math.abs(v - most[k]), 0) > 150);
}

// The game's page as built, with nothing of the browser test's in it: the hook digests the
// whole screen at every present (BigInt arithmetic, a quarter of a millisecond a step), which
// is the test's cost, not the page's. The page is up once its rows for screen readers hold
// the title's text.
async function openBarePage(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => (document.getElementById('rows')?.textContent ?? '').trim().length > 0, {
    timeout: 20000,
    polling: 250,
  });
}

async function timeToFirstFrame(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  const handle = await page.waitForFunction(() => window.__firstFrameAt, { timeout: 20000 });
  return handle.jsonValue();
}

// A page of 1280x800 with `before` put in ahead of its own scripts. The game's pages carry the
// browser test's hook and watch for their first frame; the anchors must not (the watch looks
// at every animation frame until the game's first, which on a page without the game costs as
// much as the page).
async function newPage(browser, before = [pageHook, watchFirstFrame]) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  for (const script of before) await page.evaluateOnNewDocument(script);
  return page;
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

// The anchor's page: its own files, xterm.js from node_modules, the recorded title.
const require = createRequire(import.meta.url);
const xtermLib = require.resolve('@xterm/xterm');
const xtermVersion = JSON.parse(fs.readFileSync(path.join(xtermLib, '../../package.json'), 'utf8')).version;
const anchorFiles = {
  'index.html': path.join(here, 'anchor/index.html'),
  'replay.js': path.join(here, 'anchor/replay.js'),
  'xterm.js': xtermLib,
  'xterm.css': path.join(xtermLib, '../../css/xterm.css'),
  'title-stream.json': path.join(here, 'title-stream.json'),
  'row.html': path.join(here, 'anchor/row.html'),
  'row.js': path.join(here, 'anchor/row.js'),
};

const server = await serve(pageDir);
const anchor = await serve(anchorFiles, '/anchor/');
const results = {};
let cold = [];
let warm = [];
let version = '';
try {
  for (const compositor of measured) {
    const browser = await launchChromium(compositor);
    const pid = browser.process().pid;
    const figures = {};
    results[compositor] = figures;
    try {
      version = await browser.version();
      if (compositor === measured[0]) {
        // Each cold load in a context of its own, with an empty cache and no service worker;
        // the warm ones reload one page.
        for (let i = 0; i < loads; ++i) {
          const context = await browser.createBrowserContext();
          const page = await context.newPage();
          await page.setViewport({ width: 1280, height: 800 });
          await page.evaluateOnNewDocument(pageHook);
          await page.evaluateOnNewDocument(watchFirstFrame);
          cold.push(await timeToFirstFrame(page, server.url));
          await context.close();
        }
        const warmPage = await newPage(browser);
        for (let i = 0; i < loads; ++i) warm.push(await timeToFirstFrame(warmPage, server.url));
        await warmPage.close();
      }

      // CPU: only one page open at a time, each given time to settle first.
      const blankPage = await browser.newPage();
      await blankPage.goto('about:blank');
      await sleep(settleMillis);
      figures.blank = await cpuOf(pid);
      await blankPage.close();

      const anchorPage = await newPage(browser, []);
      await anchorPage.goto(anchor.url, { waitUntil: 'load' });
      await anchorPage.waitForFunction(() => window.anchorFrames > 0, { timeout: 20000 });
      await sleep(settleMillis);
      figures.anchor = await cpuOf(pid);
      figures.anchorWrites = await anchorPage.evaluate(() => window.anchorFrames);
      await anchorPage.close();

      figures.unseen = new Set();
      const flipped = await newPage(browser, [flipCanvasBacking]);
      await openBarePage(flipped, server.url);
      await sleep(settleMillis);
      figures.flipped = await cpuOf(pid);
      figures.flippedTo = await flipped.evaluate(() => window.__flippedTo);
      if (!(await showsSomething(flipped, '#screen'))) figures.unseen.add('the title with the other backing');
      await flipped.close();

      // The title beside the floor, round by round.
      figures.rounds = await titleBesideFloor(browser, pid, figures.unseen);
      figures.row = median(figures.rounds.map((r) => r.row));
      figures.title = median(figures.rounds.map((r) => r.title));
      let page = await newPage(browser, []);
      await openBarePage(page, server.url);
      await sleep(titleSettleMillis);
      figures.titleMain = await mainThreadPercent(page);
      await page.close();
      // The key waits need the hook to see the screen; they present rarely, so it costs
      // them next to nothing.
      page = await newPage(browser);
      await timeToFirstFrame(page, server.url);
      await page.keyboard.press('s');
      await waitForText(page, 'Instructions (Y/N) ?');
      await page.keyboard.press('y');
      await waitForText(page, 'Press any key to play');
      await sleep(afterKeyMillis);
      figures.keyWait = await cpuOf(pid);
      figures.keyWaitMain = await mainThreadPercent(page);
      await page.keyboard.press('x');
      await waitForText(page, 'To Engines ? ');
      await sleep(afterKeyMillis);
      figures.entry = await cpuOf(pid);
      figures.entryMain = await mainThreadPercent(page);
      await page.close();
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
  await anchor.close();
}

const total = files.reduce((sum, f) => sum + f.size, 0);
const totalGzipped = files.reduce((sum, f) => sum + f.gzipped, 0);
console.log(`browser-bench: build/web in ${version}, headless, 1280x800 (medians)`);
row('measure', 'median', 'goal');
row(`navigation to the first title frame, cold (${loads} loads)`, `${median(cold).toFixed(1)} ms`, 'reported');
row(`navigation to the first title frame, warm (${loads} loads)`, `${median(warm).toFixed(1)} ms`, 'reported');
for (const f of files) row(f.name, `${f.size} B`, `gzipped ${f.gzipped} B`);
row('.wasm + .js', `${total} B`, 'under 1 MB (1,000,000 B)');
row('.wasm + .js gzipped', `${totalGzipped} B`, 'what a compressing server sends');
const windowsSaid = `${windows} x ${windowSeconds} s`;
const pct = (v) => `${v.toFixed(2)} %`;
for (const compositor of measured) {
  const f = results[compositor];
  const less = (v) => v - f.blank;
  const backing = (cpu) => (cpu ? 'CPU-backed (willReadFrequently)' : 'GPU-backed');
  console.log(`\n  ${compositors[compositor].name}: CPU of Chromium's processes, % of one core, ${windowsSaid}`);
  console.log(`  (the title and the floor: medians of ${rounds} rounds of ${roundSeconds} s, side by side)`);
  row('a blank page', pct(f.blank), 'the browser alone');
  row('the title, less the blank page', pct(less(f.title)), 'under 2% and at most half the anchor');
  row(`  the same with ${backing(f.flippedTo)} row canvases`, pct(less(f.flipped)), 'the other choice');
  row(`xterm.js ${xtermVersion} (DOM) replaying the title, less blank`, pct(less(f.anchor)), `anchor (${f.anchorWrites} writes)`);
  row('one canvas row redrawn 8 times a second, less blank', pct(less(f.row)), "the floor of a canvas page");
  const ratioOf = (pairs) => {
    const ratios = pairs.map((r) => less(r.title) / less(r.row));
    return [`${median(ratios).toFixed(2)} x`, `${Math.min(...ratios).toFixed(2)} to ${Math.max(...ratios).toFixed(2)}`];
  };
  const [ratio, spread] = ratioOf(f.rounds);
  row(`the title against the floor (${rounds} rounds of ${roundSeconds} s)`, ratio, `at most 1.25 x; rounds ${spread}`);
  const unseen = [...f.unseen];
  row('pages measured that showed nothing', unseen.length ? unseen.join(', ') : 'none', 'none: a blank one is not composited');
  row('the title against the anchor', `${(less(f.title) / less(f.anchor)).toFixed(2)} x`, 'at most 0.5 x');
  row('the instructions waiting for a key, less blank', pct(less(f.keyWait)), 'under 2% of a core');
  row('an entry waiting for a key, less blank', pct(less(f.entry)), 'cursor blinking');
  row("the page's main thread at the title", pct(f.titleMain), 'its own tasks, one window');
  row("the page's main thread at a key wait", pct(f.keyWaitMain), 'its own tasks, one window');
  row("the page's main thread at an entry", pct(f.entryMain), 'its own tasks, one window');
}
if (ptyOutput) {
  console.log('');
  for (const line of ptyOutput.split('\n')) {
    const match = /^\s*(CPU while the title scrolls|CPU while an entry waits for a key)\s+(\S+ %)/.exec(line);
    const said = { 'CPU while the title scrolls': 'the title', 'CPU while an entry waits for a key': 'an entry' };
    if (match) row(`CPU of the terminal game at ${said[match[1]]}`, match[2], 'nova_pty_bench, for comparison');
  }
}
