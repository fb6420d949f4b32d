// The WebAssembly page in a real browser: Debian's headless Chromium, driven through
// puppeteer-core, loads build/web from a static server under a sub-path and plays it with
// real keyboard events, watching it through the hook that page_hook.mjs puts into each page.
// The title's first frame is compared with the one the native game presents on the headless
// console (GOLDEN_TITLE, written by nova_golden_title).
//
//   GOLDEN_TITLE=build/browser-test/golden_title.json node --test page.test.mjs
//
// scripts/browser-test builds the page and the golden screen and runs this.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  findNode,
  launchChromium,
  pageContract,
  pageDir,
  readPng,
  root,
  serve,
  sleep,
  waitForFirstFrame,
  waitForText,
} from './harness.mjs';
import { pageHook } from './page_hook.mjs';

const artifacts = process.env.NOVA_BROWSER_ARTIFACTS ?? path.join(root, 'build/browser-test');
const goldenFile = process.env.GOLDEN_TITLE ?? path.join(root, 'build/browser-test/golden_title.json');
// The page shows the terminal game's colours, as the build wrote them from the C++.
const { PALETTE: palette } = await pageContract();

// Watches the page from its first script on: CSP violations, and what the page asks of Web
// Audio (contexts made, sources started, values set on its parameters), without changing what it does.
function pageWatch() {
  window.__watch = { violations: [], audio: { contexts: 0, starts: [], values: [] } };
  document.addEventListener('securitypolicyviolation', (e) => {
    window.__watch.violations.push(`${e.violatedDirective} blocked ${e.blockedURI || 'inline'}`);
  });
  const audio = window.__watch.audio;
  const Original = window.AudioContext;
  if (Original) {
    window.AudioContext = class extends Original {
      constructor(...args) {
        super(...args);
        audio.contexts += 1;
      }
    };
  }
  if (window.AudioScheduledSourceNode) {
    const start = AudioScheduledSourceNode.prototype.start;
    AudioScheduledSourceNode.prototype.start = function (when = 0, ...rest) {
      audio.starts.push({
        kind: this.constructor.name,
        when,
        contextTime: this.context.currentTime,
        frequency: this.frequency ? this.frequency.value : null,
      });
      return start.call(this, when, ...rest);
    };
  }
  if (window.AudioParam) {
    const setValueAtTime = AudioParam.prototype.setValueAtTime;
    AudioParam.prototype.setValueAtTime = function (value, time) {
      audio.values.push({ value, time });
      return setValueAtTime.call(this, value, time);
    };
    const valueSetter = Object.getOwnPropertyDescriptor(AudioParam.prototype, 'value').set;
    Object.defineProperty(AudioParam.prototype, 'value', {
      ...Object.getOwnPropertyDescriptor(AudioParam.prototype, 'value'),
      set(value) {
        audio.values.push({ value, time: null });
        valueSetter.call(this, value);
      },
    });
  }
}

let browser;
let server;
// Everything any page of this run did that the page must never do.
const seen = { requests: [], consoleErrors: [], pageErrors: [], failed: [] };

async function openPage(viewport = { width: 1280, height: 800 }, on = browser) {
  const page = await on.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(pageWatch);
  await page.evaluateOnNewDocument(pageHook);
  page.on('request', (request) => seen.requests.push(request.url()));
  page.on('requestfailed', (request) => seen.failed.push(`${request.url()}: ${request.failure()?.errorText}`));
  page.on('console', (message) => {
    if (message.type() === 'error' && !isHostIcon(message.location()?.url)) seen.consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => seen.pageErrors.push(String(error)));
  await page.goto(server.url, { waitUntil: 'load' });
  await waitForFirstFrame(page);
  return page;
}

// The browser asks the host for its icon at the origin's root, outside the page's folder;
// that request and the host's 404 are the browser's, not the page's.
const isHostIcon = (url) => url === `${server.origin}/favicon.ico`;

const screenOf = (page) => page.evaluate(() => window.novaTest.screen());

async function waitForState(page, what, predicate, arg, timeout = 5000) {
  try {
    await page.waitForFunction(predicate, { timeout }, arg);
  } catch (error) {
    const screen = await screenOf(page).catch(() => null);
    const shown = screen ? `\ncursor ${JSON.stringify(screen.cursor)}; the screen:\n${screen.text.join('\n')}` : '';
    throw new Error(`${what} did not happen within ${timeout} ms${shown}`, { cause: error });
  }
}

// Differences between two screens, cell by cell, the first few spelled out.
function screenDifferences(expected, actual) {
  const out = [];
  for (const field of ['chars', 'fg', 'bg', 'blink']) {
    for (let r = 0; r < 25; ++r) {
      for (let c = 0; c < 80; ++c) {
        const want = expected[field][r][c];
        const got = actual[field]?.[r]?.[c];
        if (want !== got) out.push(`${field} at row ${r + 1}, column ${c + 1}: want ${want}, got ${got}`);
      }
    }
  }
  for (let r = 0; r < 25; ++r) {
    if (expected.text[r] !== actual.text?.[r]) {
      out.push(`text of row ${r + 1}:\n  want "${expected.text[r]}"\n  got  "${actual.text?.[r]}"`);
    }
  }
  if (expected.border !== actual.border) out.push(`border: want ${expected.border}, got ${actual.border}`);
  if (JSON.stringify(expected.cursor) !== JSON.stringify(actual.cursor)) {
    out.push(`cursor: want ${JSON.stringify(expected.cursor)}, got ${JSON.stringify(actual.cursor)}`);
  }
  return out;
}

function assertSameScreen(expected, actual, what) {
  const differences = screenDifferences(expected, actual);
  assert.equal(
    differences.length,
    0,
    `${what}: ${differences.length} differences, the first:\n${differences.slice(0, 12).join('\n')}`,
  );
}

describe('the page in Chromium', () => {
  before(async () => {
    assert.ok(fs.existsSync(path.join(pageDir, 'index.html')), `no page at ${pageDir}: build it with the wasm preset`);
    server = await serve(pageDir);
    browser = await launchChromium();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  // Each compositor shows the canvases in its own way: software compositing as on a machine
  // without a usable GPU driver, SwiftShader as a GPU compositor does.
  for (const compositor of ['software', 'swiftshader']) {
    test(`the title's first frame is the headless console's, cell by cell (${compositor})`, async () => {
      const golden = JSON.parse(fs.readFileSync(goldenFile, 'utf8'));
      const own = compositor === 'software' ? null : await launchChromium(compositor);
      try {
        const page = await openPage(undefined, own ?? browser);
        const first = await page.evaluate(() => window.novaTest.firstScreen());
        assertSameScreen(golden, first, 'firstScreen() against the native first title frame');
        // The canvas as a player sees it: every cell of the rows that stand still while the
        // credits scroll (1 to 20, and the bracket marks) in its colours, and the black border.
        fs.mkdirSync(artifacts, { recursive: true });
        const file = path.join(artifacts, `title-${compositor}.png`);
        await page.screenshot({ path: file });
        const png = readPng(fs.readFileSync(file));
        const geometry = await geometryOf(page);
        const wrong = [];
        const cells = [];
        for (let row = 1; row <= 20; ++row) for (let col = 1; col <= 80; ++col) cells.push([row, col]);
        cells.push([21, 1], [21, 4], [21, 77], [21, 80], [22, 2], [22, 79]);
        for (const [row, col] of cells) {
          const problem = cellProblem(png, geometry, golden, row, col);
          if (problem) wrong.push(problem);
        }
        const first8 = wrong.slice(0, 8).join('\n');
        assert.equal(wrong.length, 0, `${wrong.length} cells drawn wrong in ${file}, the first:\n${first8}`);
        assert.deepEqual(borderProblems(png, geometry, golden.border), [], 'the border around the title');
        await page.close();
      } finally {
        await own?.close();
      }
    });
  }

  test("the credits, copied along as they move, show what the whole screen drawn afresh shows", async () => {
    const page = await openPage();
    // The credits come in from the right after blanks: once 30 of their cells are in the
    // band, they have been copied along one cell at a time at least 30 times.
    const band = () => window.novaTest.screen().text[21].slice(2, 78).replace(/ /g, '').length >= 30;
    await page.waitForFunction(band, { timeout: 20000, polling: 100 });
    assert.equal(await page.evaluate(() => window.novaTest.pixelsUnlikeRedraw()), 0, 'pixels unlike a redraw');
    // Larger cells: the glyphs kept at the old size are not used again.
    const frames = await page.evaluate(() => window.novaTest.frames);
    await page.setViewport({ width: 1920, height: 1080 });
    await page.waitForFunction((n) => window.novaTest.frames >= n + 16, { timeout: 10000 }, frames);
    assert.equal(await page.evaluate(() => window.novaTest.pixelsUnlikeRedraw()), 0, 'pixels unlike a redraw, resized');
    await page.close();
  });

  test('S, N and a division typed with the line editor reach the voyage', async () => {
    const page = await openPage();
    await page.keyboard.press('s');
    await waitForText(page, 'Instructions (Y/N) ?');
    await page.keyboard.press('n');
    await waitForText(page, 'To Engines ? ');
    await waitForState(page, 'the overwrite cursor at the first entry', () => {
      const c = window.novaTest.screen().cursor;
      return c.shape === 'overwrite' && c.row === 10 && c.col === 24;
    });
    // "25", back one, Ins, "0": "205" in insert mode, where overwrite would give "20".
    await page.keyboard.type('25');
    await page.keyboard.press('ArrowLeft');
    await waitForState(page, 'the cursor one left, still overwriting', () => {
      const c = window.novaTest.screen().cursor;
      return c.shape === 'overwrite' && c.col === 25;
    });
    await page.keyboard.press('Insert');
    await waitForState(page, 'the insert cursor after Ins', () => window.novaTest.screen().cursor.shape === 'insert');
    await page.keyboard.type('0');
    await waitForState(page, 'the entry "205" with the cursor on the 5', () => {
      const s = window.novaTest.screen();
      return s.text[9].startsWith('          To Engines ? 205 ') && s.cursor.col === 26 && s.cursor.shape === 'insert';
    });
    await page.keyboard.press('Enter');
    await waitForText(page, 'To Life Support ? ');
    await page.keyboard.type('150');
    await page.keyboard.press('Enter');
    await waitForText(page, 'To Sheilds ? ');
    await page.keyboard.type('140');
    await page.keyboard.press('Enter');
    // floor(sqrt(205) + 0.5) = 14: the engines got 205, not 20 (which gives 4).
    await waitForText(page, 'Your velocity is 14 parsec per day.');
    const entries = (await screenOf(page)).text.slice(9, 12);
    assert.deepEqual(
      entries.map((row) => row.trimEnd()),
      ['          To Engines ? 205', '          To Life Support ? 150', '          To Sheilds ? 140'],
      'the entries as typed',
    );
    // The division is shown for 7 seconds, then the voyage.
    await waitForText(page, 'In-flight problems', 12000);
    await page.close();
  });

  test('the key click schedules 300, 250 and 200 Hz, one after the other', async () => {
    const page = await openPage();
    await page.keyboard.press('s');
    await waitForText(page, 'Instructions (Y/N) ?');
    const toneLog = () => ({ tones: window.novaTest.tones, micros: performance.now() * 1000 });
    const before = await page.evaluate(toneLog);
    assert.equal(before.tones.length, 0, 'no tone before the menu key');
    await page.keyboard.press('n');
    await waitForText(page, 'To Engines ? ');
    const { tones, micros } = await page.evaluate(toneLog);
    assert.deepEqual(
      tones.map((t) => t.frequency),
      [300, 250, 200],
      'one click of three tones',
    );
    assert.ok(
      tones[0].startMicros >= before.micros && tones[0].startMicros <= micros,
      `the click starts on the page's timeline between the key and now: ` +
        `${before.micros} <= ${tones[0].startMicros} <= ${micros}`,
    );
    for (const [i, tone] of tones.entries()) {
      // Half a tick of 1/18.2 s in units of 1/22 tick: 11 units, 27 ms.
      assert.equal(tone.durationMicros, 27000, `tone ${i + 1} lasts 27 ms`);
      if (i > 0) {
        const end = tones[i - 1].startMicros + tones[i - 1].durationMicros;
        const gap = tone.startMicros - end;
        assert.ok(gap >= 0, `tone ${i + 1} starts after tone ${i} ends, not ${-gap} µs before`);
        assert.ok(gap < 100000, `tone ${i + 1} follows tone ${i} at once, not ${gap} µs later`);
      }
    }
    // Web Audio: a context made in the key press, an oscillator started, and the three
    // frequencies set on it or on one each (tones that meet share one oscillator).
    const audio = await page.evaluate(() => window.__watch.audio);
    assert.ok(audio.contexts >= 1, 'the page made an AudioContext in the key press');
    const oscillators = audio.starts.filter((start) => start.kind === 'OscillatorNode');
    assert.ok(oscillators.length >= 1, `an oscillator started (sources started: ${JSON.stringify(audio.starts)})`);
    assert.ok(
      oscillators.every((start) => start.when >= start.contextTime),
      `each oscillator is started ahead of the audio clock: ${JSON.stringify(oscillators)}`,
    );
    const frequencies = [...audio.values.map((f) => f.value), ...oscillators.map((start) => start.frequency)];
    for (const f of [300, 250, 200]) {
      assert.ok(frequencies.includes(f), `Web Audio was given ${f} Hz (saw ${frequencies.join(', ')})`);
    }
    await page.close();
  });

  test('any window keeps the whole screen in view, its shape and its border', async () => {
    const page = await openPage();
    await page.keyboard.press('s');
    await waitForText(page, 'Instructions (Y/N) ?');
    const failures = await screenAtSizes(page, [
      { width: 1280, height: 800 },
      { width: 1920, height: 1080 },
      { width: 800, height: 600 },
      { width: 640, height: 400 },
      { width: 375, height: 667 },
    ]);
    assert.equal(failures.length, 0, `the screen at every size:\n${failures.join('\n')}`);
    await page.close();
  });

  test('a phone keeps the whole screen in view beside its keypad, upright and on its side, larger on its side', async () => {
    // Touch and two device pixels to a CSS pixel: the keypad shows, and it types.
    const phone = { isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
    const page = await openPage({ width: 375, height: 667, ...phone });
    await page.tap('#keypad button[data-key="S"]');
    await waitForText(page, 'Instructions (Y/N) ?');
    const widths = {};
    const failures = await screenAtSizes(
      page,
      [
        { width: 375, height: 667, ...phone },
        { width: 667, height: 375, ...phone },
        { width: 390, height: 844, ...phone },
        { width: 844, height: 390, ...phone },
        { width: 320, height: 568, ...phone },
      ],
      widths,
    );
    assert.equal(failures.length, 0, `the screen at every size:\n${failures.join('\n')}`);
    for (const [upright, side] of [['375x667', '667x375'], ['390x844', '844x390']]) {
      assert.ok(widths[side] >= widths[upright], `on its side (${side}) the screen is ${widths[side]} px wide, upright ${widths[upright]}`);
    }
    // Esc on the menu leads to the farewell screen.
    await page.tap('#keypad button[data-key="Escape"]');
    const farewell = () => window.novaTest.screen().border === 2;
    await waitForState(page, "the farewell screen (border 2) after the keypad's Esc", farewell);
    await page.close();
  });

  test('the end: Esc and Y on the title end the game, and a key starts a new one', async () => {
    const page = await openPage();
    await page.keyboard.press('Escape');
    await waitForText(page, ' Really Quit? (Y/N) ');
    // The question is said, over the title whose credits go on moving.
    await waitForState(page, 'the quit question said', () =>
      window.novaTest.said().some((line) => line.includes('Really Quit? (Y/N)')),
    );
    await page.keyboard.press('y');
    await waitForState(page, 'the game ending', () => window.novaTest.state === 'ended');
    await waitForState(page, 'the end said', () =>
      window.novaTest.said().some((line) => line.startsWith('The game has ended.')),
    );
    assert.equal(await page.evaluate(() => window.novaTest.exitStatus), 0, 'the exit status of a quit');
    assert.ok(await isShown(page, '#again'), 'the end screen offering another game is shown');
    const colours = await page.$eval('#again', (e) => [getComputedStyle(e).backgroundColor, getComputedStyle(e).color]);
    assert.deepEqual(colours, [`rgb(${palette[1].join(', ')})`, `rgb(${palette[14].join(', ')})`], "the end screen in the game's blue and yellow");
    assert.match(await page.$eval('#again', (e) => e.textContent), /Press any key, or tap here, for a new game/);
    // S starts the new game, and only that: its title stays (a title step is 1/8 s) until
    // the next S.
    await page.keyboard.press('s');
    await waitForState(page, 'a new game after a key', () => window.novaTest.state === 'running');
    await waitForText(page, "Press 'S' to");
    assert.ok(!(await isShown(page, '#again')), 'the end screen is gone');
    await sleep(400);
    assert.ok(
      (await screenOf(page)).text[18].includes("Press 'S' to"),
      'the key that started the game did not also leave its title',
    );
    await page.keyboard.press('s');
    await waitForText(page, 'Instructions (Y/N) ?');
    await page.close();
  });

  test("the page keeps to its own origin: no other requests, no errors, nothing stored but its own files", async () => {
    // This page, and every one before it, with all that they played.
    const page = await openPage();
    await page.keyboard.press('s');
    await waitForText(page, 'Instructions (Y/N) ?');
    await page.keyboard.press('n');
    await waitForText(page, 'To Engines ? ');
    const foreign = seen.requests.filter((url) => !url.startsWith(server.url) && !isHostIcon(url));
    assert.deepEqual(foreign, [], 'requests outside the page folder');
    assert.deepEqual(seen.failed, [], 'failed requests');
    const served = server.requests.filter((r) => r.status !== 200 && r.path !== '/favicon.ico');
    assert.deepEqual(served, [], 'requests the server could not answer');
    assert.deepEqual(seen.consoleErrors, [], 'console errors');
    assert.deepEqual(seen.pageErrors, [], 'uncaught errors');
    assert.deepEqual(await page.evaluate(() => window.__watch.violations), [], 'CSP violations');
    const policy = await page.evaluate(
      () => document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute('content') ?? null,
    );
    assert.ok(policy, 'a Content-Security-Policy meta tag');
    const directives = Object.fromEntries(
      policy
        .split(';')
        .map((d) => d.trim().split(/\s+/))
        .filter((d) => d[0])
        .map(([name, ...values]) => [name, values]),
    );
    assert.deepEqual(directives['default-src'], ["'self'"], `default-src in "${policy}"`);
    for (const [name, values] of Object.entries(directives)) {
      for (const value of values) {
        assert.ok(
          ["'self'", "'wasm-unsafe-eval'", "'none'", 'blob:', 'data:'].includes(value),
          `${name} allows only the page itself, not ${value} ("${policy}")`,
        );
      }
    }
    const stored = await page.evaluate(async () => ({
      localStorage: localStorage.length,
      sessionStorage: sessionStorage.length,
      cookie: document.cookie,
      databases: (await indexedDB.databases()).length,
      caches: await caches.keys(),
    }));
    // The offline cache holds the page's own files, under the one name of this build.
    const worker = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8');
    const cacheName = /const CACHE = '([^']+)'/.exec(worker)?.[1];
    assert.ok(cacheName, 'sw.js names its cache');
    assert.ok(stored.caches.every((name) => name === cacheName), `caches ${stored.caches} are only ${cacheName}`);
    delete stored.caches;
    assert.deepEqual(stored, { localStorage: 0, sessionStorage: 0, cookie: '', databases: 0 }, 'storage');
    const session = await page.createCDPSession();
    const { cookies } = await session.send('Storage.getCookies');
    assert.deepEqual(cookies, [], 'cookies in the browser');
    await page.close();
  });

  test('a screen reader gets the rows as text, new lines and prompts once, and no credits on every step', async () => {
    const page = await openPage();
    const session = await page.createCDPSession();
    // The title: its rows in the accessibility tree, the title said once, and while the
    // credits scroll for 10 s nothing more.
    await waitForState(page, 'the title said', () => window.novaTest.said().length > 0);
    const rows = await axText(session, (node) => node.role === 'region' && /as text/.test(node.name));
    assert.ok(rows.some((text) => text.includes("Press 'S' to")), `the rows as text hold the title:\n${rows.join('\n')}`);
    const before = await page.evaluate(() => window.novaTest.said().length);
    const band = new Set();
    for (let i = 0; i < 10; ++i) {
      const screen = await screenOf(page);
      band.add(screen.text[21].trim());
      await sleep(1000);
    }
    assert.ok(band.size > 3, `the credits moved (${band.size} different rows seen)`);
    const saidMeanwhile = (await page.evaluate(() => window.novaTest.said())).slice(before);
    assert.ok(saidMeanwhile.length <= 1, `at most one line said while the credits scroll, not ${JSON.stringify(saidMeanwhile)}`);

    // S and N: the distribution's numbers and the first prompt, in the live region.
    await page.keyboard.press('s');
    await waitForText(page, 'Instructions (Y/N) ?');
    await page.keyboard.press('n');
    await waitForText(page, 'To Engines ? ');
    const log = (node) => node.role === 'log';
    const heard = async (want) => {
      const deadline = Date.now() + 3000;
      let lines = [];
      while (Date.now() < deadline) {
        lines = await axText(session, log);
        if (want.every((w) => lines.some((line) => w.test(line)))) return lines;
        await sleep(100);
      }
      assert.fail(`the live region said ${want.join(', ')}; it holds:\n${lines.join('\n')}`);
    };
    await heard([/The planet is \d+ parsecs away/, /You have \d+ units of energy/, /time limit of \d+ days/, /^To Engines \?$/]);
    // A figure no line of the screen can hold (the distance, energy and days are 3 digits at most).
    await page.keyboard.type('4321');
    await page.keyboard.press('Enter');
    await waitForText(page, 'To Life Support ? ');
    const lines = await heard([/^To Life Support \?$/]);
    assert.ok(!lines.some((line) => line.includes('4321')), `what was typed is not said again:\n${lines.join('\n')}`);
    await page.close();
  });

  test('the keypad is a labelled group of named buttons', async () => {
    const page = await openPage({ width: 375, height: 667, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    const snapshot = await page.accessibility.snapshot({ interestingOnly: false });
    const group = findNode(snapshot, (node) => node.role === 'group' && /Keypad/.test(node.name ?? ''));
    assert.ok(group, 'a group named as the keypad');
    const names = [];
    (function walk(node) {
      if (node.role === 'button') names.push(node.name);
      for (const child of node.children ?? []) walk(child);
    })(group);
    for (const name of ['7', '0', 'Backspace', 'Escape', 'Enter', 'Minus', 'Point', 'Y', 'N']) {
      assert.ok(names.includes(name), `a button named "${name}" (buttons: ${names.join(', ')})`);
    }
    await page.close();
  });

  test("the keys that lead out of the page stay the browser's, the game's stay the game's, and F7 leaves", async () => {
    const page = await openPage();
    await page.focus('#console');
    // Whether the page kept each key from the browser (preventDefault), as a key event on the game's screen.
    const prevented = (keys) =>
      page.evaluate(
        (list) =>
          list.map((k) => {
            const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...k });
            return !document.getElementById('console').dispatchEvent(event);
          }),
        keys,
      );
    const browsers = [
      { key: 'F6', code: 'F6' },
      { key: 'l', code: 'KeyL', ctrlKey: true },
      { key: 'd', code: 'KeyD', altKey: true },
      { key: 'F11', code: 'F11' },
      { key: 'F12', code: 'F12' },
      { key: 'Tab', code: 'Tab', ctrlKey: true },
      { key: 'Tab', code: 'Tab', ctrlKey: true, shiftKey: true },
      { key: 'w', code: 'KeyW', ctrlKey: true },
      { key: '-', code: 'Minus', ctrlKey: true },
      { key: '0', code: 'Digit0', ctrlKey: true },
      { key: '=', code: 'Equal', ctrlKey: true },
      { key: 'ArrowLeft', code: 'ArrowLeft', altKey: true },
      { key: 'F5', code: 'F5' },
    ];
    const kept = await prevented(browsers);
    const wrong = browsers.filter((_, i) => kept[i]).map((k) => JSON.stringify(k));
    assert.deepEqual(wrong, [], 'keys the page kept from the browser');
    const games = [
      { key: 'Tab', code: 'Tab' },
      { key: 'Tab', code: 'Tab', shiftKey: true },
      { key: 'F1', code: 'F1' },
      { key: 'Escape', code: 'Escape' },
      { key: 'c', code: 'KeyC', ctrlKey: true },
    ];
    const taken = await prevented(games);
    const lost = games.filter((_, i) => !taken[i]).map((k) => JSON.stringify(k));
    assert.deepEqual(lost, [], "the game's keys the page let go");
    await page.keyboard.press('Escape');  // the title's quit question, which N answers
    await page.keyboard.press('n');
    await page.keyboard.press('F7');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'leave', 'F7 takes the focus to the way out');
    assert.ok(await isShown(page, '#leave'), 'the way out shows when it has the focus');
    // As the link says: Tab goes on to the key help, not back into the game after it.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'help-summary', 'Tab from the way out');
    await page.keyboard.press('s');
    await sleep(300);
    assert.ok((await screenOf(page)).text[18].includes("Press 'S' to"), 'keys typed on the help do not reach the game');
    await page.close();
  });

  test('the page says what it is: description, icons, manifest, key help', async () => {
    const page = await openPage();
    const furniture = await page.evaluate(async () => {
      const href = (selector) => document.querySelector(selector)?.href;
      const status = async (url) => (url ? (await fetch(url)).status : 0);
      const manifest = await (await fetch(href('link[rel="manifest"]'))).json();
      return {
        description: document.querySelector('meta[name="description"]')?.content ?? '',
        icon: await status(href('link[rel="icon"]')),
        touchIcon: await status(href('link[rel="apple-touch-icon"]')),
        manifest,
        help: document.querySelector('details#help summary')?.textContent,
        helpOpen: document.querySelector('details#help').open,
      };
    });
    assert.ok(furniture.description.length > 40, `a meta description: "${furniture.description}"`);
    assert.equal(furniture.icon, 200, 'the favicon');
    assert.equal(furniture.touchIcon, 200, 'the touch icon');
    assert.equal(furniture.manifest.display, 'standalone');
    assert.equal(furniture.manifest.name, 'Novacaduceus');
    assert.equal(furniture.help, 'Keys', 'the key help, by its summary');
    assert.equal(furniture.helpOpen, false, 'the key help starts folded');
    // The icons are the game's icon: the SVG as it is in data/, and the PNGs drawn from it.
    const icon = fs.readFileSync(path.join(root, 'data/icons/novacaduceus.svg'));
    assert.ok(icon.equals(fs.readFileSync(path.join(pageDir, 'novacaduceus.svg'))), "the page's SVG icon is data/icons/novacaduceus.svg");
    for (const [name, size] of [['icon-192.png', 192], ['icon-512.png', 512], ['apple-touch-icon.png', 180]]) {
      const png = readPng(fs.readFileSync(path.join(pageDir, name)));
      assert.deepEqual([png.width, png.height], [size, size], `${name} is ${size} px square`);
    }
    // The help, unfolded, is text in the accessibility tree.
    await page.click('#help summary');
    const session = await page.createCDPSession();
    const text = (await axText(session, () => true)).join(' ');
    assert.ok(text.includes('F7 moves the focus out of the game'), 'the key help reads as text');
    await page.close();
  });

  test('offline after one visit, and installable', async () => {
    // Not in a context of its own: Chromium installs nothing from an incognito one.
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.evaluateOnNewDocument(pageHook);
    await page.goto(server.url, { waitUntil: 'load' });
    await waitForFirstFrame(page);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
      }
    });
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'Chromium finds the page installable');
    await page.setOfflineMode(true);
    const served = server.requests.length;
    await page.reload({ waitUntil: 'load' });
    await waitForFirstFrame(page);
    const golden = JSON.parse(fs.readFileSync(goldenFile, 'utf8'));
    assertSameScreen(golden, await page.evaluate(() => window.novaTest.firstScreen()), 'the first frame offline');
    assert.equal(server.requests.length, served, 'nothing asked of the server while offline');
    await page.setOfflineMode(false);
    await page.close();
  });

  test('a fault in the module stops its game at once with a message, and a key starts a new one that plays; an oversized key is dropped', async () => {
    const page = await openPage();
    // A key of 20 MiB, as a script may make one: dropped, and the game goes on.
    await page.evaluate(() => {
      const key = 'x'.repeat(20 * 1024 * 1024);
      document.getElementById('console').dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    });
    await page.keyboard.press('s');
    await waitForText(page, 'Instructions (Y/N) ?');
    assert.equal(await page.evaluate(() => window.novaTest.state), 'running');
    const frames = await page.evaluate(() => {
      window.novaTest.exhaustMemory();
      return window.novaTest.frames;
    });
    await waitForState(page, 'the game ended by the fault', () => window.novaTest.state === 'ended');
    assert.ok(await isShown(page, '#again'), 'the end screen shows');
    const message = await page.$eval('#again', (e) => e.textContent);
    assert.match(message, /The game stopped: it ran out of memory\./, 'it says what happened');
    assert.match(message, /Press any key/, 'and how to start again');
    // The failed game is stopped: its timers never wake it to draw again.
    await sleep(3000);
    assert.equal(await page.evaluate(() => window.novaTest.frames), frames, 'frames presented after the fault');
    await page.keyboard.press('Space');
    await waitForState(page, 'a new game after the fault', () => window.novaTest.state === 'running', undefined, 10000);
    await waitForText(page, "Press 'S' to");
    await page.keyboard.press('s');
    await waitForText(page, 'Instructions (Y/N) ?');
    // The new game's waits are its own: an entry takes what is typed, and Enter goes on.
    await page.keyboard.press('n');
    await waitForText(page, 'To Engines ? ');
    await page.keyboard.type('150');
    await page.keyboard.press('Enter');
    await waitForText(page, 'To Life Support ? ');
    assert.ok((await screenOf(page)).text[9].startsWith('          To Engines ? 150 '), 'the entry as typed');
    await page.close();
  });

  test('a tap on the screen is Space at a wait for any key, and only focus elsewhere', async () => {
    const page = await openPage({ width: 375, height: 667, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await page.tap('#screen');
    await sleep(500);
    assert.ok((await screenOf(page)).text[18].includes("Press 'S' to"), 'a tap on the title does not start');
    await page.tap('#keypad button[data-key="S"]');
    await waitForText(page, 'Instructions (Y/N) ?');
    await page.tap('#keypad button[data-key="Y"]');
    await waitForText(page, 'Press any key to play');
    await page.tap('#screen');
    await waitForText(page, 'To Engines ? ');
    // At an entry a tap types nothing.
    await page.tap('#screen');
    await sleep(500);
    assert.equal((await screenOf(page)).text[9].trimEnd(), '          To Engines ?', 'the entry after a tap');
    await page.close();
  });

  test('a tap on the screen goes on where Space does, whatever the screen says: the cash notice and the farewell', async () => {
    const page = await openPage({ width: 375, height: 667, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await page.tap('#keypad button[data-key="S"]');
    await waitForText(page, 'Instructions (Y/N) ?');
    await page.tap('#keypad button[data-key="C"]');
    await waitForText(page, 'Press <Space> to start');
    await page.tap('#screen');
    await waitForText(page, 'Instructions (Y/N) ?');
    await page.tap('#keypad button[data-key="Escape"]');
    await waitForText(page, 'Bye Bye!');
    // The farewell says neither "any key" nor "Space", and any key ends the game there.
    await page.tap('#screen');
    await waitForState(page, 'the game ended by a tap on the farewell', () => window.novaTest.state === 'ended');
    assert.equal(await page.evaluate(() => window.novaTest.exitStatus), 0, 'the exit status of the farewell');
    await page.close();
  });

  test('a ring around the screen shows where the keys go, and folding the key help gives them back to the game', async () => {
    const page = await openPage();
    await page.bringToFront();
    // The ring's pixels: just outside the screen's box, left of its middle and above it.
    const ringShows = async () => {
      const png = readPng(await page.screenshot());
      const { rect, dpr } = await geometryOf(page);
      const left = png.pixel(Math.floor((rect.left - 2) * dpr), Math.floor(((rect.top + rect.bottom) / 2) * dpr));
      const top = png.pixel(Math.floor(((rect.left + rect.right) / 2) * dpr), Math.floor((rect.top - 2) * dpr));
      const white = (p) => p.every((v) => v === 255);
      return white(left) && white(top);
    };
    const focused = () => page.evaluate(() => document.activeElement.id);
    assert.equal(await focused(), 'console', 'the game has the focus');
    assert.ok(await ringShows(), 'the ring shows while the game has the focus');
    await page.click('#help summary');
    assert.equal(await page.evaluate(() => document.getElementById('help').open), true, 'the help unfolds');
    assert.notEqual(await focused(), 'console', 'the help has the focus');
    assert.ok(!(await ringShows()), 'no ring while the keys go elsewhere');
    await page.click('#help summary');
    await waitForState(page, 'the focus back in the game', () => document.activeElement.id === 'console');
    assert.ok(await ringShows(), 'the ring shows again');
    await page.keyboard.press('s');
    await waitForText(page, 'Instructions (Y/N) ?');
    // At an entry, with the ring round the screen, the cursor's blinks redraw its canvas and
    // nothing of the page around it (an outline as the ring was painted again at every blink).
    await page.keyboard.press('n');
    await waitForText(page, 'To Engines ? ');
    const trace = path.join(artifacts, 'entry-trace.json');
    await page.tracing.start({ path: trace, categories: ['disabled-by-default-devtools.timeline'] });
    await sleep(2000);
    await page.tracing.stop();
    assert.notEqual((await screenOf(page)).cursor.shape, 'hidden', 'the cursor shows');
    const paints = JSON.parse(fs.readFileSync(trace, 'utf8')).traceEvents.filter((e) => e.name === 'Paint');
    assert.ok(paints.length <= 2, `${paints.length} paints of the page in 2 s of blinking (${trace})`);
    await page.close();
  });

  test("the first visit fetches each of the page's files once, and the offline cache holds them all", async () => {
    // An origin of its own: no worker, no cache, nothing in the browser's cache yet.
    const fresh = await serve(pageDir);
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 800 });
      await page.evaluateOnNewDocument(pageHook);
      await page.goto(fresh.url, { waitUntil: 'load' });
      await waitForFirstFrame(page);
      const kept = await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        if (!navigator.serviceWorker.controller) {
          await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
        }
        const [name] = await caches.keys();
        const cache = await caches.open(name);
        return (await cache.keys()).map((request) => new URL(request.url).pathname);
      });
      const worker = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8');
      const files = JSON.parse(/const FILES = (\[[^\]]*\])/.exec(worker)[1].replace(/'/g, '"'));
      const prefix = new URL(fresh.url).pathname;
      assert.deepEqual(kept.sort(), files.map((file) => prefix + (file === './' ? '' : file)).sort(), 'the offline cache');
      // The tab's icon is the browser's own to fetch, past the page's worker and as often as it
      // likes; the rest is the page's.
      const served = fresh.requests.filter((r) => r.path.startsWith(prefix) && r.path !== `${prefix}novacaduceus.svg`);
      const times = {};
      for (const r of served) times[r.path] = (times[r.path] ?? 0) + 1;
      const again = Object.entries(times).filter(([, n]) => n > 1);
      assert.deepEqual(again, [], 'files served more than once');
      const bytes = served.reduce((sum, r) => sum + r.bytes, 0);
      const folder = fs
        .readdirSync(pageDir)
        .filter((file) => file !== 'novacaduceus.svg')
        .reduce((sum, file) => sum + fs.statSync(path.join(pageDir, file)).size, 0);
      assert.ok(bytes <= folder, `${bytes} bytes served, more than the page's ${folder}`);
      await page.close();
    } finally {
      await fresh.close();
    }
  });

  test("the key help says each screen's keys as the terminal game's --help does", async () => {
    const summary = keySummary();
    const page = await openPage();
    const help = await page.$$eval('#help dt', (terms) =>
      terms.map((term) => ({ term: term.textContent, says: term.nextElementSibling?.textContent ?? '' })),
    );
    const keyNames = /any key|other keys|Ctrl\+C|Backspace|Enter|Space|Esc|Left|Right|Home|End|Ins|Del|digits|\b[SYNCE]\b/g;
    const mentions = (text, key) =>
      key.length === 1 ? new RegExp(`\\b${key}\\b`).test(text) : text.toLowerCase().includes(key.toLowerCase());
    for (const [label, text] of summary) {
      const entry = help.find(({ term }) => term.toLowerCase().endsWith(label.toLowerCase()));
      assert.ok(entry, `the help has an entry for the ${label} (terms: ${help.map((h) => h.term).join(', ')})`);
      for (const key of new Set(text.match(keyNames))) {
        assert.ok(mentions(entry.says, key), `the help's ${entry.term} names ${key}, as "${text}" does: "${entry.says}"`);
      }
      if (/any key/i.test(entry.says)) {
        assert.match(text, /any key/, `the help's ${entry.term} says any key goes on, where "${text}" does not`);
      }
    }
    await page.close();
  });

});

// The keys of each screen as the terminal game's --help lists them (src/flow/key_summary.h):
// [label, its clauses as one text], in order.
function keySummary() {
  const header = fs.readFileSync(path.join(root, 'src/flow/key_summary.h'), 'utf8');
  const literal = /keySummary\s*=([\s\S]*?");/.exec(header);
  if (!literal) throw new Error('no keySummary in src/flow/key_summary.h');
  const text = [...literal[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => m[1].replace(/\\n/g, '\n')).join('');
  const entries = [];
  for (const line of text.split('\n').filter((l) => l.trim())) {
    const label = line.slice(0, 15).trim();
    if (label) entries.push([label, line.slice(15).trim()]);
    else entries[entries.length - 1][1] += ' ' + line.slice(15).trim();
  }
  if (entries.length < 8) throw new Error(`src/flow/key_summary.h lists ${entries.length} screens`);
  return entries;
}

// The text of the accessibility tree's nodes under the first that `where` picks, one line per
// text node, as the CDP Accessibility domain reports them.
async function axText(session, where) {
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const info = (n) => ({ role: n.role?.value, name: n.name?.value ?? '' });
  const top = nodes.find((n) => !n.ignored && where(info(n)));
  if (!top) return [];
  const lines = [];
  (function walk(n) {
    if (!n) return;
    if (!n.ignored && n.role?.value === 'StaticText' && n.name?.value) lines.push(n.name.value);
    for (const id of n.childIds ?? []) walk(byId.get(id));
  })(top);
  return lines;
}

async function isShown(page, selector) {
  return page.evaluate((s) => {
    const element = document.querySelector(s);
    if (!element || element.hidden) return false;
    const style = getComputedStyle(element);
    return style.display !== 'none' && style.visibility !== 'hidden' && element.getClientRects().length > 0;
  }, selector);
}

// The menu's screen at each size (a viewport of puppeteer's; one that changes isMobile or
// hasTouch would reload the page): what is wrong with it, and a screenshot of each size that
// fails in the artifacts.
async function screenAtSizes(page, sizes, widths = {}) {
  const failures = [];
  let shape = null;
  assert.equal((await screenOf(page)).border, 3, 'the menu has border 3');
  for (const size of sizes) {
    const at = `${size.width}x${size.height}${size.isMobile ? ' phone' : ' window'}`;
    const failed = failures.length;
    const check = (ok, what) => ok || failures.push(`${at}: ${what}`);
    await page.setViewport(size);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const geometry = await geometryOf(page);
    const { rect, innerWidth, scrollWidth } = geometry;
    widths[`${size.width}x${size.height}`] = rect.width;
    check(
      rect.left >= -0.5 && rect.top >= -0.5 && rect.right <= size.width + 0.5 && rect.bottom <= size.height + 0.5,
      `the screen lies inside the viewport: ${JSON.stringify(rect)}`,
    );
    check(scrollWidth <= size.width, `nothing scrolls sideways: the page is ${scrollWidth} wide (inner ${innerWidth})`);
    check(geometry.zoom === 1, `the page keeps zoom 1, not ${geometry.zoom} (what a page that is for a moment wider than a phone is left at)`);
    const ratio = rect.width / rect.height;
    shape ??= ratio;
    const shapeSaid = `${ratio.toFixed(4)} against ${shape.toFixed(4)}`;
    check(Math.abs(ratio / shape - 1) < 0.02, `the screen keeps its shape (width to height): ${shapeSaid}`);
    if (size.hasTouch) {
      const keypad = await page.evaluate(() => {
        const r = document.getElementById('keypad').getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height };
      });
      check(keypad.height > 0, 'the keypad is shown on a touch screen');
      if (size.width > size.height) {
        check(keypad.left >= rect.right - 0.5, `on its side, the keypad is beside the screen: ${JSON.stringify(keypad)}`);
      } else {
        check(keypad.top >= rect.bottom - 0.5, `the keypad is below the screen: ${JSON.stringify(keypad)}`);
      }
      check(
        keypad.left >= -0.5 && keypad.right <= size.width + 0.5 && keypad.bottom <= size.height + 0.5,
        `the keypad is inside the viewport: ${JSON.stringify(keypad)}`,
      );
    }
    const shot = await page.screenshot();
    // A page wider than a phone is zoomed out, and the screenshot's pixels no longer match
    // the layout's: the colours are looked at only where the layout is right.
    if (failures.length === failed) {
      const png = readPng(shot);
      for (const problem of borderProblems(png, geometry, 3)) failures.push(`${at}: ${problem}`);
      for (const [row, col] of [[1, 1], [1, 80], [25, 1], [25, 80], [13, 2]]) {
        const problem = cellProblem(png, geometry, null, row, col, 0);
        if (problem) failures.push(`${at}: ${problem}`);
      }
    }
    if (failures.length > failed) {
      const name = `menu-${size.width}x${size.height}${size.isMobile ? '-phone' : ''}.png`;
      fs.mkdirSync(artifacts, { recursive: true });
      fs.writeFileSync(path.join(artifacts, name), shot);
      failures.push(`${at}: see ${path.join(artifacts, name)}`);
    }
  }
  return failures;
}

// Where the screen is, in CSS pixels, and how its device pixels map to the screenshot's. The
// screen holds the 80x25 cells of u x 2u device pixels (u: its data-unit) inside a border one
// unit wide, drawn as one canvas a row on the border's background.
async function geometryOf(page) {
  return page.evaluate(() => {
    const screen = document.querySelector('#console #screen');
    const r = screen.getBoundingClientRect();
    const unit = Number(screen.dataset.unit);
    return {
      rect: { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height },
      canvasWidth: 82 * unit,
      canvasHeight: 52 * unit,
      dpr: window.devicePixelRatio,
      innerWidth: window.innerWidth,
      innerHeight: window.innerHeight,
      scrollWidth: document.documentElement.scrollWidth,
      zoom: window.visualViewport ? window.visualViewport.scale : 1,
    };
  });
}

// Where a box of the canvas's backing store (x, y, w, h) lies on the screenshot, in its pixels.
function onScreenshot(geometry, box) {
  const scale = (geometry.rect.width * geometry.dpr) / geometry.canvasWidth;
  return {
    x0: geometry.rect.left * geometry.dpr + box.x * scale,
    y0: geometry.rect.top * geometry.dpr + box.y * scale,
    x1: geometry.rect.left * geometry.dpr + (box.x + box.w) * scale,
    y1: geometry.rect.top * geometry.dpr + (box.y + box.h) * scale,
  };
}

const isOnScreenshot = (png, geometry, box) => {
  const b = onScreenshot(geometry, box);
  return b.x0 >= -0.5 && b.y0 >= -0.5 && b.x1 <= png.width + 0.5 && b.y1 <= png.height + 0.5;
};

// The screenshot's pixels inside a box of the backing store, `inset` pixels in from each
// side so that where a box meets the next does not count.
function pixelsIn(png, geometry, box, inset = 1) {
  const b = onScreenshot(geometry, box);
  const out = [];
  const y1 = Math.min(Math.floor(b.y1) - inset, png.height);
  const x1 = Math.min(Math.floor(b.x1) - inset, png.width);
  for (let y = Math.max(Math.ceil(b.y0) + inset, 0); y < y1; ++y) {
    for (let x = Math.max(Math.ceil(b.x0) + inset, 0); x < x1; ++x) out.push(png.pixel(x, y));
  }
  return out;
}

const unitOf = (geometry) => geometry.canvasWidth / 82;
const distance = (a, b) => Math.max(...a.map((v, i) => Math.abs(v - b[i])));
const rgbText = (c) => `rgb(${c.join(',')})`;

// What is wrong with the drawing of one cell: a blank is its background colour throughout,
// a character shows its background and, somewhere, its foreground colour. Without a screen,
// the cell is taken for a blank of colour `background`.
function cellProblem(png, geometry, screen, row, col, background) {
  const unit = unitOf(geometry);
  const box = { x: unit * col, y: unit * (2 * row - 1), w: unit, h: 2 * unit };
  const at = `cell at row ${row}, column ${col}`;
  if (!isOnScreenshot(png, geometry, box)) return `${at} is not on the screenshot`;
  const ch = screen ? screen.chars[row - 1][col - 1] : 32;
  const bg = palette[screen ? screen.bg[row - 1][col - 1] : background];
  if (ch === 32) {
    const other = pixelsIn(png, geometry, box).find((p) => distance(p, bg) !== 0);
    return other ? `${at} is blank in ${rgbText(bg)} but shows ${rgbText(other)}` : null;
  }
  // A glyph's edges are smoothed into the background: some pixel must lie on the way from
  // the background to the foreground colour, at least half way.
  const fg = palette[screen.fg[row - 1][col - 1]];
  const pixels = pixelsIn(png, geometry, box, 0);
  const glyph = `${at} ("${String.fromCharCode(ch)}")`;
  if (!pixels.some((p) => distance(p, bg) === 0)) return `${glyph} shows no background ${rgbText(bg)}`;
  const towardsForeground = (p) => {
    const share = fg.map((f, k) => (f === bg[k] ? null : (p[k] - bg[k]) / (f - bg[k]))).filter((t) => t !== null);
    const lowest = Math.min(...share);
    return lowest >= 0.5 && Math.max(...share) - lowest <= 0.1 && fg.every((f, k) => f !== bg[k] || p[k] === f);
  };
  if (!pixels.some(towardsForeground)) return `${glyph} shows no ${rgbText(fg)}`;
  return null;
}

// The border colour fills the frame around the cells on all four sides.
function borderProblems(png, geometry, border) {
  const unit = unitOf(geometry);
  const want = palette[border];
  const sides = {
    top: { x: 0, y: 0, w: 82 * unit, h: unit },
    bottom: { x: 0, y: 51 * unit, w: 82 * unit, h: unit },
    left: { x: 0, y: 0, w: unit, h: 52 * unit },
    right: { x: 81 * unit, y: 0, w: unit, h: 52 * unit },
  };
  const problems = [];
  for (const [side, box] of Object.entries(sides)) {
    if (!isOnScreenshot(png, geometry, box)) problems.push(`the ${side} border is not (all) on the screen`);
    const other = pixelsIn(png, geometry, box).find((p) => distance(p, want) !== 0);
    if (other) problems.push(`the ${side} border shows ${rgbText(other)}, not border ${border} ${rgbText(want)}`);
  }
  return problems;
}
