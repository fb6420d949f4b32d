// Games shared as links and files, in Debian's headless Chromium: a link made from each golden
// recording (tests/recordings), and from a recording the terminal's game makes now in a
// pseudo-terminal, replays in the page to the screens `novacaduceus --replay FILE --check`
// shows, counted and digested as it counts and digests them, and ends on its last screen,
// cell by cell; a game played in the page and downloaded gives --check the page's own
// screens; what will not replay is refused with the terminal's line. The terminal's game is
// NOVA_GAME (build/novacaduceus by default). The replay's controls: a seek, by the position
// bar, dragged or moved by its keys, or by the arrows, shows what a replay stopped at that
// instant shows (NOVA_SCREEN_AT, nova_screen_at, tells); Space, '.', + and -, Esc and q, and
// the buttons that stand for them, do what they say; the controls are reached by the keyboard
// and named in the accessibility tree. Screenshots of a replay on a desktop and on a phone land
// in the artifacts (NOVA_BROWSER_ARTIFACTS, build/browser-test).
//
//   NOVA_GAME=build/novacaduceus NOVA_SCREEN_AT=build/cmake/tests/nova_screen_at node --test replay.test.mjs
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';

import { findNode, launchChromium, pageDir, root, serve, sleep } from './harness.mjs';
import { pageHook } from './page_hook.mjs';

const game = process.env.NOVA_GAME ?? path.join(root, 'build/novacaduceus');
const screenAtTool = process.env.NOVA_SCREEN_AT ?? path.join(root, 'build/cmake/tests/nova_screen_at');
const artifacts = process.env.NOVA_BROWSER_ARTIFACTS ?? path.join(root, 'build/browser-test');
const goldens = path.join(root, 'tests/recordings');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'nova-replay-test-'));

let browser;
let server;
const pageErrors = [];

// What `novacaduceus --replay FILE --check` prints of a recording: the last screen's 25 rows,
// the count and digest of the screens, how it ended; its exit status and standard error.
function check(bytes, name = 'check.nvr') {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, bytes);
  const run = spawnSync(game, ['--replay', file, '--check'], { encoding: 'utf8', timeout: 60000 });
  const lines = run.stdout.split('\n');
  const field = (name) => lines.find((line) => line.startsWith(name + ': '))?.slice(name.length + 2);
  return {
    rows: lines.slice(0, 25),
    screens: Number(field('screens')),
    digest: field('digest'),
    end: field('end'),
    status: run.status,
    stderr: run.stderr.replace(file, 'FILE').trim(),
  };
}

async function openPage(hash = '', viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(pageHook);
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  await page.goto(server.url + hash, { waitUntil: 'load' });
  return page;
}

// Asked of the page every 100 ms from here: a wait in the page longer than the browser's
// protocol timeout (30 s) would fail as that.
async function waitFor(page, what, predicate, arg, timeout = 10000) {
  const deadline = Date.now() + timeout;
  while (!(await page.evaluate(predicate, arg))) {
    if (Date.now() > deadline) {
      const shown = await page.evaluate(() => window.novaTest.screen().text.join('\n')).catch(() => '');
      throw new Error(`${what} did not happen within ${timeout} ms; the screen:\n${shown}`);
    }
    await sleep(100);
  }
}

const ended = (page, timeout) => waitFor(page, 'the end', () => window.novaTest.state === 'ended', undefined, timeout);

// What the page shows and has shown: its screen's rows, the count and digest of its screens,
// and the end screen's words.
const shownBy = (page) =>
  page.evaluate(() => ({
    rows: window.novaTest.screen().text,
    screens: window.novaTest.screens,
    digest: window.novaTest.digest,
    said: document.getElementById('again-what').textContent,
  }));

// The page's screens against --check's: the same last screen, row by row, and the same
// screens in turn.
function assertSameAsCheck(shown, checked, what) {
  const rows = [];
  for (let r = 0; r < 25; ++r) {
    if (shown.rows[r] !== checked.rows[r]) rows.push(`row ${r + 1}:\n  --check "${checked.rows[r]}"\n  page    "${shown.rows[r]}"`);
  }
  assert.deepEqual(rows, [], `${what}: the last screen differs from --check's`);
  assert.deepEqual(
    { screens: shown.screens, digest: shown.digest },
    { screens: checked.screens, digest: checked.digest },
    `${what}: the screens in turn (--check ended: ${checked.end})`,
  );
}

// The link of a recording, plain or deflated as the page makes it.
const linkOf = (bytes, deflated) =>
  '#replay=' + (deflated ? '~' + zlib.deflateRawSync(bytes).toString('base64url') : bytes.toString('base64url'));

// A short game of the terminal's, recorded in a pseudo-terminal (util-linux's script): the
// title, the menu, the cash notice and back, the farewell and its key.
async function terminalRecording() {
  const file = path.join(scratch, 'terminal.nvr');
  const child = spawn('script', ['-qfec', `stty cols 80 rows 25; exec '${game}' --record '${file}'`, '/dev/null'], {
    env: { ...process.env, TERM: 'xterm-256color' },
    stdio: ['pipe', 'ignore', 'inherit'],
  });
  const closed = new Promise((resolve) => child.on('close', resolve));
  for (const key of ['s', 'c', ' ', '\x1b', 'x']) {
    await sleep(1500);
    child.stdin.write(key);
  }
  const status = await Promise.race([closed, sleep(10000).then(() => 'still running')]);
  if (status !== 0) child.kill();
  assert.equal(status, 0, 'the terminal game ended at the farewell key');
  return fs.readFileSync(file);
}

// The browser's downloads, into `folder` under their ids, each { name, bytes } once done.
async function watchDownloads(folder) {
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: folder, eventsEnabled: true });
  const names = new Map();
  const done = [];
  cdp.on('Browser.downloadWillBegin', ({ guid, suggestedFilename }) => names.set(guid, suggestedFilename));
  cdp.on('Browser.downloadProgress', ({ guid, state }) => {
    if (state === 'completed') done.push({ name: names.get(guid), bytes: fs.readFileSync(path.join(folder, guid)) });
  });
  return {
    done,
    async stop() {
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'default' });
      await cdp.detach();
    },
  };
}

// A click on a button of the page, and the recording it downloads.
async function download(page, button, downloads) {
  const before = downloads.done.length;
  await page.click(button);
  const deadline = Date.now() + 10000;
  while (downloads.done.length === before) {
    if (Date.now() > deadline) throw new Error(`${button} downloaded nothing within 10 s`);
    await sleep(100);
  }
  const file = downloads.done[before];
  await waitFor(page, 'the download told', (name) => document.getElementById('shared').textContent.includes(name), file.name);
  return file;
}

// From the title to the second entry of a mission, the first edited with the line editor's
// keys: "25", back one, Insert, "0".
async function toSecondEntry(page) {
  await waitFor(page, 'the title', showsText, "Press 'S' to");
  await page.keyboard.press('s');
  await waitFor(page, 'the menu', showsText, 'Instructions (Y/N) ?');
  await page.keyboard.press('n');
  await waitFor(page, 'the first entry', showsText, 'To Engines ? ');
  await page.keyboard.type('25');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Insert');
  await page.keyboard.type('0');
  await page.keyboard.press('Enter');
  await waitFor(page, 'the second entry', showsText, 'To Life Support ? ');
}

// What a replay stopped at each instant (in milliseconds) shows, as nova_screen_at tells it:
// [{ millis, text, colours }].
const screensAt = (file, instants) => JSON.parse(execFileSync(screenAtTool, [file, ...instants.map(String)], { encoding: 'utf8' }));

// The page's screen as nova_screen_at writes one: its rows, and each cell's colours as two hex
// digits (the foreground; the background, 8 added while it blinks).
const pageScreen = (page) =>
  page.evaluate(() => {
    const s = window.novaTest.screen();
    const hex = (n) => n.toString(16);
    const colours = s.fg.map((row, r) => row.map((fg, c) => hex(fg) + hex(s.bg[r][c] | (s.blink[r][c] ? 8 : 0))).join(''));
    return { text: s.text, colours };
  });

// Until the page shows `expected` (a screen of nova_screen_at's), else what differs.
async function waitForScreen(page, expected, what, timeout = 5000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const shown = await pageScreen(page);
    const rows = [];
    for (let r = 0; r < 25; ++r) {
      if (shown.text[r] !== expected.text[r]) rows.push(`row ${r + 1}: want "${expected.text[r]}"\n        got  "${shown.text[r]}"`);
      else if (shown.colours[r] !== expected.colours[r]) rows.push(`colours of row ${r + 1}: want ${expected.colours[r]}\n        got  ${shown.colours[r]}`);
    }
    if (rows.length === 0) return;
    if (Date.now() > deadline) assert.fail(`${what}: the page does not show the screen of a replay stopped at ${expected.millis} ms:\n${rows.slice(0, 6).join('\n')}`);
    await sleep(50);
  }
}

// Where the replay stands as its bar shows it.
const barOf = (page) =>
  page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      shown: !$('replay').hidden,
      position: Math.round(Number($('replay-position').value) * 1000),
      length: Math.round(Number($('replay-position').max) * 1000),
      words: $('replay-position').getAttribute('aria-valuetext'),
      elapsed: $('replay-elapsed').textContent,
      total: $('replay-total').textContent,
      speed: $('replay-speed').textContent,
      paused: !$('replay-paused').hidden,
      pressed: $('replay-buttons').querySelector('[data-key=" "]').getAttribute('aria-pressed'),
    };
  });

async function waitForBar(page, what, wanted, timeout = 5000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const bar = await barOf(page);
    if (Object.entries(wanted).every(([k, v]) => (typeof v === 'function' ? v(bar[k]) : bar[k] === v))) return bar;
    if (Date.now() > deadline) assert.fail(`${what}: the replay's bar shows ${JSON.stringify(bar)}`);
    await sleep(50);
  }
}

// The position bar moved to `millis` by its own handler, as a drag or a key moves it.
const moveBar = (page, millis) =>
  page.evaluate((ms) => {
    const bar = document.getElementById('replay-position');
    bar.value = String(ms / 1000);
    bar.dispatchEvent(new Event('input', { bubbles: true }));
  }, millis);

const showsText = (text) => window.novaTest.screen().text.some((row) => row.includes(text));

describe('games as links and files in Chromium', () => {
  before(async () => {
    assert.ok(fs.existsSync(path.join(pageDir, 'index.html')), `no page at ${pageDir}: build it with the wasm preset`);
    assert.ok(fs.existsSync(game), `no terminal game at ${game} (NOVA_GAME)`);
    assert.ok(fs.existsSync(screenAtTool), `no nova_screen_at at ${screenAtTool} (NOVA_SCREEN_AT)`);
    fs.mkdirSync(artifacts, { recursive: true });
    server = await serve(pageDir);
    browser = await launchChromium();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    fs.rmSync(scratch, { recursive: true, force: true });
    assert.deepEqual(pageErrors, [], 'uncaught errors in the pages');
    // The games recorded, shared and replayed went nowhere: the pages asked for their own files.
    const prefix = new URL(server.url).pathname;
    const others = server.requests.filter((r) => r.path !== '/favicon.ico' && (r.status !== 200 || !r.path.startsWith(prefix)));
    assert.deepEqual(others, [], 'requests other than for the page\'s files');
  });

  test("a link of each golden recording and of a terminal's recording replays to --check's screens", async () => {
    const cases = fs
      .readdirSync(goldens)
      .filter((name) => name.endsWith('.nvr'))
      .sort()
      .map((name, k) => ({ name, bytes: fs.readFileSync(path.join(goldens, name)), deflated: k % 2 === 1 }));
    cases.push({ name: "the terminal's game, recorded now", bytes: await terminalRecording(), deflated: true });
    // At the recorded pace, side by side: the longest takes its 40 seconds.
    const results = await Promise.all(
      cases.map(async ({ name, bytes, deflated }) => {
        const checked = check(bytes, name.replace(/\W+/g, '-') + '.nvr');
        assert.equal(checked.status, 0, `${name}: --check: ${checked.stderr}`);
        const page = await openPage(linkOf(bytes, deflated));
        await ended(page, 90000);
        const shown = await shownBy(page);
        await page.close();
        return { name: `${name}${deflated ? ' (deflated)' : ''}`, shown, checked };
      }),
    );
    for (const { name, shown, checked } of results) {
      assertSameAsCheck(shown, checked, name);
      assert.equal(shown.said, 'The replay has ended.', `${name}: the end screen`);
    }
  });

  test("a game played in the page and downloaded, while it runs and at its end, gives --check the page's screens; its link replays it", async () => {
    const downloads = await watchDownloads(fs.mkdtempSync(path.join(scratch, 'downloads-')));
    await browser.defaultBrowserContext().overridePermissions(server.origin, ['clipboard-read', 'clipboard-sanitized-write']);
    let page = await openPage();
    await toSecondEntry(page);
    await page.click('#menu summary');
    const running = await download(page, '#menu button[data-share="download"]', downloads);
    assert.match(running.name, /^novacaduceus-\d{4}-\d\d-\d\d-\d{4}\.nvr$/, 'the name of the download');
    const whileRunning = await shownBy(page);
    const checkedRunning = check(running.bytes);
    assertSameAsCheck(whileRunning, checkedRunning, 'the game downloaded while it runs');
    assert.match(checkedRunning.end, /^the recording stops after step \d+, before the game's end$/);
    // Cut short there, it replays in the page to the screen the player saw last.
    const cutShort = await openPage(linkOf(running.bytes));
    await ended(cutShort);
    assertSameAsCheck(await shownBy(cutShort), checkedRunning, 'the game downloaded while it runs, replayed');
    await cutShort.close();

    // Another game, to its end: Ctrl+C at the entry ends it, after its message and a key.
    await page.close();
    page = await openPage();
    await toSecondEntry(page);
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    await waitFor(page, 'the break', showsText, 'Hit any key to return to system');
    // Keys typed before the message has stood a moment are passed over.
    for (let tries = 0; (await page.evaluate(() => window.novaTest.state)) !== 'ended' && tries < 20; ++tries) {
      await page.keyboard.press('x');
      await sleep(500);
    }
    await ended(page);
    const atEnd = await shownBy(page);
    assert.equal(atEnd.said, 'The game has ended.');
    const whole = await download(page, '#again button[data-share="download"]', downloads);
    const checkedWhole = check(whole.bytes);
    assertSameAsCheck(atEnd, checkedWhole, 'the game downloaded at its end');
    assert.match(checkedWhole.end, /^the game ended with status \d+ after step \d+$/);

    // The link to it, from the clipboard, in another page.
    await page.click('#again button[data-share="link"]');
    await waitFor(page, 'the link copied', () => document.getElementById('shared').textContent === 'The link to this game is copied.');
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(link.startsWith(server.url + '#replay='), `the link ${link.slice(0, 80)}... is to the page`);
    // Where the clipboard is refused, the link stands in the menu, selected, to copy by hand.
    await page.evaluate(() => {
      Object.defineProperty(navigator, 'clipboard', { value: { writeText: () => Promise.reject(new Error('refused')) } });
    });
    await page.click('#again button[data-share="link"]');
    await waitFor(page, 'the link shown', () => document.getElementById('shared').textContent === 'Copy the link from the field.');
    assert.deepEqual(
      await page.evaluate(() => {
        const field = document.getElementById('link');
        return { link: field.value, shown: field.getClientRects().length > 0, focused: document.activeElement === field, selected: field.selectionEnd - field.selectionStart };
      }),
      { link, shown: true, focused: true, selected: link.length },
      'the link in its field',
    );
    const viewer = await browser.newPage();
    await viewer.evaluateOnNewDocument(pageHook);
    await viewer.goto(link, { waitUntil: 'load' });
    await ended(viewer, 30000);
    assertSameAsCheck(await shownBy(viewer), checkedWhole, 'the link replayed');
    await viewer.close();
    await page.close();
    await downloads.stop();
  });

  test("what will not replay, as a link or as a file, gets the terminal's line on the page; a key then starts a game", async () => {
    const header = 'novacaduceus-recording 1\ngame 1.2\nwindow 80x25\nclock 1065061186\n\n';
    const golden = fs.readFileSync(path.join(goldens, 'crater.nvr'));
    const varint = (n) => {
      const out = [];
      for (; n >= 0x80; n = Math.floor(n / 128)) out.push((n & 0x7f) | 0x80);
      return [...out, n];
    };
    const broken = {
      empty: Buffer.alloc(0),
      'not a recording': Buffer.from('hello, world\n'),
      'a newer version': Buffer.from(header.replace('recording 1', 'recording 3')),
      'a corrupt step': Buffer.concat([Buffer.from(header), Buffer.from([0x05, 0xd7])]),
      'cut inside a key': golden.subarray(0, golden.length - 4),
      // A wait claiming more keys than a wait may bring, and a varint that never ends.
      'too many keys': Buffer.concat([Buffer.from(header), Buffer.from([0xc2, 0x01, ...varint(100000), 0x01, 0x61])]),
      'an endless number': Buffer.concat([Buffer.from(header), Buffer.from([0xc2, ...Array(12).fill(0xff)])]),
    };
    const page = await openPage();
    for (const [what, bytes] of Object.entries(broken)) {
      const terminal = check(bytes, 'broken.nvr');
      assert.equal(terminal.status, 2, `${what}: the terminal refuses it (${terminal.stderr})`);
      assert.match(terminal.stderr, /^novacaduceus: FILE: [^\n]+$/, `${what}: one line`);
      for (const deflated of [false, true]) {
        await page.goto('about:blank');
        await page.goto(server.url + linkOf(bytes, deflated), { waitUntil: 'load' });
        await ended(page);
        const said = (await shownBy(page)).said;
        assert.equal(said, terminal.stderr.replace('FILE', 'the link'), `${what}${deflated ? ', deflated' : ''}: the line on the page`);
        assert.ok(await page.$eval('#again-share', (e) => e.hidden), `${what}: nothing to share`);
      }
    }
    // A whole recording of another game: the replay stops where the game asks for something
    // else than the recording holds, with --check's line (its exit status 1).
    const other = Buffer.concat([Buffer.from(header), Buffer.from([0x40, 0x40])]);
    const diverged = check(other, 'other.nvr');
    assert.equal(diverged.status, 1, `--check of another game's recording: ${diverged.stderr}`);
    await page.goto('about:blank');
    await page.goto(server.url + linkOf(other), { waitUntil: 'load' });
    await ended(page);
    assert.equal((await shownBy(page)).said, diverged.stderr.replace('FILE', 'the link'), "another game's recording");
    // A key starts a game of one's own.
    await page.keyboard.press('s');
    await waitFor(page, 'a new game', showsText, "Press 'S' to");
    // A file chosen with the menu's button: refused with its name, and one that replays.
    await page.click('#menu summary');
    const chosen = async (name, bytes) => {
      const file = path.join(scratch, name);
      fs.writeFileSync(file, bytes);
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open-file')]);
      await chooser.accept([file]);
      await ended(page, 20000);
      return shownBy(page);
    };
    const refused = await chosen('damaged.nvr', broken['a corrupt step']);
    assert.equal(refused.said, check(broken['a corrupt step'], 'damaged.nvr').stderr.replace('FILE', 'damaged.nvr'));
    await page.keyboard.press('s');
    await waitFor(page, 'a new game', showsText, "Press 'S' to");
    const quit = fs.readFileSync(path.join(goldens, 'quit.nvr'));
    await page.click('#menu summary');
    assertSameAsCheck(await chosen('quit.nvr', quit), check(quit), 'a file chosen');
    // A file dropped on the page, while a game runs: that game is set aside for the replay.
    await page.keyboard.press('s');
    await waitFor(page, 'a new game', showsText, "Press 'S' to");
    const breakGame = fs.readFileSync(path.join(goldens, 'break.nvr'));
    await page.evaluate(
      (base64, name) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
        const screen = document.getElementById('screen');
        for (const type of ['dragenter', 'dragover', 'drop']) {
          screen.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }
      },
      breakGame.toString('base64'),
      'break.nvr',
    );
    await ended(page, 20000);
    assertSameAsCheck(await shownBy(page), check(breakGame), 'a file dropped');
    await page.close();
  });

  test('a seek by the position bar, its keys, a drag and the arrows shows what a replay stopped at that instant shows', async () => {
    const file = path.join(goldens, 'supplies-delivered.nvr');
    const page = await openPage(linkOf(fs.readFileSync(file)));
    await waitForBar(page, 'the bar of a replay', { shown: true, length: (n) => n > 30000 });
    await page.keyboard.press(' ');
    const { length } = await waitForBar(page, 'paused', { paused: true });
    // Ahead and back, across screens and within one, from the start and to the end.
    const instants = [15000, 2000, 7500, 300, 0, 25000, 20000, 32800, 32900];
    const expected = screensAt(file, instants);
    for (const at of expected) {
      await moveBar(page, at.millis);
      await waitForBar(page, `sought to ${at.millis} ms`, { position: at.millis, paused: true });
      await waitForScreen(page, at, `the bar moved to ${at.millis} ms`);
    }
    // The arrows of the game's keys: 5 s ahead, and back, from where it stands.
    await moveBar(page, 9000);
    await waitForBar(page, 'sought to 9 s', { position: 9000 });
    const [ahead, back] = screensAt(file, [14000, 9000]);
    await page.keyboard.press('ArrowRight');
    await waitForBar(page, 'Right', { position: 14000, elapsed: '0:14.0' });
    await waitForScreen(page, ahead, 'Right');
    await page.keyboard.press('ArrowLeft');
    await waitForBar(page, 'Left', { position: 9000 });
    await waitForScreen(page, back, 'Left');
    // The bar's own keys: a tenth of a second on, and Home.
    await page.focus('#replay-position');
    await page.keyboard.press('ArrowRight');
    await waitForBar(page, "the bar's Right", { position: 9100 });
    await waitForScreen(page, screensAt(file, [9100])[0], "the bar's Right");
    await page.keyboard.press('Home');
    await waitForBar(page, "the bar's Home", { position: 0 });
    await waitForScreen(page, screensAt(file, [0])[0], "the bar's Home");
    // Dragged with the mouse: where it is let go.
    const box = await (await page.$('#replay-position')).boundingBox();
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width * 0.1, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.4, y, { steps: 8 });
    await page.mouse.move(box.x + box.width * 0.7, y, { steps: 8 });
    await page.mouse.up();
    const dropped = await waitForBar(page, 'dragged', { position: (p) => p > length * 0.5 && p < length * 0.9 });
    await sleep(300);
    assert.equal((await barOf(page)).position, dropped.position, 'the replay stays where the drag let go, paused');
    await waitForScreen(page, screensAt(file, [dropped.position])[0], 'dragged');
    await page.close();
  });

  test("Space, '.', + and -, Esc and q, and the buttons beside the bar, do what they say", async () => {
    const file = path.join(goldens, 'drifting-rescued.nvr');
    const bytes = fs.readFileSync(file);
    const page = await openPage(linkOf(bytes));
    await waitForBar(page, 'the bar of a replay', { shown: true, position: (p) => p > 500 });
    // Space: the mark, the pressed button, a position that stands still; Space again goes on.
    await page.keyboard.press(' ');
    const paused = await waitForBar(page, 'Space', { paused: true, pressed: 'true', words: (w) => w.endsWith(', paused') });
    await sleep(600);
    assert.equal((await barOf(page)).position, paused.position, 'the position stands still while paused');
    await page.keyboard.press(' ');
    await waitForBar(page, 'Space again', { paused: false, pressed: 'false', position: (p) => p > paused.position });
    // '.' while paused: on to the next screen that differs, at its instant.
    await page.keyboard.press(' ');
    const before = await waitForBar(page, 'paused again', { paused: true });
    const from = await pageScreen(page);
    await page.keyboard.press('.');
    const stepped = await waitForBar(page, "'.'", { position: (p) => p > before.position, paused: true });
    await waitForScreen(page, screensAt(file, [stepped.position])[0], "'.'");
    assert.notDeepEqual(await pageScreen(page), from, "'.' shows another screen");
    // + and -: double and halve, from 0.25x to 16x.
    for (const [key, times, speed] of [['+', 5, '16x'], ['+', 1, '16x'], ['-', 6, '0.25x'], ['-', 1, '0.25x'], ['+', 2, '1x']]) {
      for (let i = 0; i < times; ++i) await page.keyboard.press(key);
      await waitForBar(page, `${key} ${times} times`, { speed });
    }
    // The buttons are the same keys.
    const click = (key) => page.click(`#replay-buttons button[data-key="${key}"]`);
    await click('+');
    await waitForBar(page, 'Faster', { speed: '2x' });
    await click('-');
    await waitForBar(page, 'Slower', { speed: '1x' });
    const at = (await barOf(page)).position;
    await click('ArrowRight');
    await waitForBar(page, '5 s ahead', { position: at + 5000 });
    await click('ArrowLeft');
    await waitForBar(page, '5 s back', { position: at });
    await click('.');
    await waitForBar(page, 'Step', { position: (p) => p > at });
    await click(' ');
    await waitForBar(page, 'Pause, to go on', { paused: false, pressed: 'false' });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'console', 'the buttons leave the focus in the game');
    await click('Escape');
    await ended(page);
    assert.equal((await shownBy(page)).said, 'The replay has ended.', 'End ends the replay');
    assert.ok(!(await barOf(page)).shown, 'the bar goes with the replay');
    // A key starts a game of one's own, and the address says no replay; a link put into the
    // address then sets that game aside and replays; Esc and q end a replay too.
    for (const key of ['Escape', 'q']) {
      await page.keyboard.press('s');
      await waitFor(page, 'a new game', showsText, "Press 'S' to");
      assert.equal(await page.evaluate(() => location.hash), '', 'the address no longer asks for a replay');
      assert.ok(!(await barOf(page)).shown, 'no bar in a game');
      await page.evaluate((hash) => (location.hash = hash), linkOf(bytes));
      await waitForBar(page, 'the bar of the replay the address asks for', { shown: true, position: (p) => p > 300 });
      await page.keyboard.press(key);
      await ended(page);
      assert.equal((await shownBy(page)).said, 'The replay has ended.', `${key} ends the replay`);
    }
    assert.ok(!(await barOf(page)).shown, 'no bar in a game');
    await page.close();
  });

  test("the replay's controls are reached by the keyboard and named in the accessibility tree; a replay on a desktop and a phone", async () => {
    const bytes = fs.readFileSync(path.join(goldens, 'destroyed.nvr'));
    const page = await openPage(linkOf(bytes));
    await waitForBar(page, 'the bar of a replay', { shown: true, position: (p) => p > 3000 }, 15000);
    await page.keyboard.press(' ');
    await waitForBar(page, 'paused', { paused: true });
    const snapshot = await page.accessibility.snapshot({ interestingOnly: false });
    const group = findNode(snapshot, (node) => node.role === 'group' && node.name === "The replay's controls");
    assert.ok(group, "a group named as the replay's controls");
    const named = [];
    (function walk(node) {
      if (node.role === 'button' || node.role === 'slider') named.push(`${node.role} ${node.name}`);
      for (const child of node.children ?? []) walk(child);
    })(group);
    assert.deepEqual(named, [
      'slider Position in the replay, in seconds',
      'button Back 5 s (Left)',
      'button Pause (Space)',
      'button Step (Point)',
      'button Ahead 5 s (Right)',
      'button Slower (Minus)',
      'button Faster (Plus)',
      'button End (Esc)',
    ]);
    const slider = findNode(group, (node) => node.role === 'slider');
    // Its value in seconds, and in words for the browsers that take aria-valuetext.
    const bar = await barOf(page);
    assert.ok(Math.abs(slider.value - bar.position / 1000) < 0.001, `the slider's value ${slider.value} s, at ${bar.position} ms`);
    const seconds = (text) => text.replace(/\.\d$/, '');
    assert.equal(bar.words, `${seconds(bar.elapsed)} of ${seconds(bar.total)}, paused`, "the slider's value in words");
    const pause = findNode(group, (node) => node.name === 'Pause (Space)');
    assert.equal(pause.pressed, true, 'the pause button is pressed while paused');
    await page.screenshot({ path: path.join(artifacts, 'page-replay-desktop.png') });
    // The keyboard: F7 out of the game, Tab to the bar and on through the buttons; Enter on one.
    await page.focus('#console');
    await page.keyboard.press('F7');
    const order = [];
    for (let i = 0; i < 8; ++i) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.getAttribute('aria-label')));
    }
    assert.deepEqual(order, named.map((n) => n.replace(/^\w+ /, '')), 'Tab from the way out goes through the controls in order');
    const at = (await barOf(page)).position;
    await page.keyboard.press('Enter');
    await waitForBar(page, 'Enter on End', { shown: false });
    await ended(page);
    assert.ok(at > 0);
    await page.close();

    // A phone: the controls as large buttons where the keypad stands, and a tap pauses.
    const phone = await openPage(linkOf(bytes), { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await waitForBar(phone, 'the bar of a replay', { shown: true, position: (p) => p > 3000 }, 15000);
    const boxes = await phone.evaluate(() => {
      const box = (e) => {
        const r = e.getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height };
      };
      return {
        screen: box(document.getElementById('screen')),
        keypad: box(document.getElementById('keypad')),
        buttons: [...document.querySelectorAll('#replay-buttons button')].map(box),
      };
    });
    assert.equal(boxes.keypad.height, 0, 'no keypad in a replay');
    for (const b of boxes.buttons) {
      assert.ok(b.top >= boxes.screen.bottom && b.bottom <= 844 && b.left >= 0 && b.right <= 390, `a button below the screen, in view: ${JSON.stringify(b)}`);
      assert.ok(b.height >= 40, `a button large enough for a finger: ${b.height} px`);
    }
    await phone.tap('#replay-buttons button[data-key=" "]');
    await waitForBar(phone, 'the tap on Pause', { paused: true });
    await phone.screenshot({ path: path.join(artifacts, 'page-replay-phone.png') });
    await phone.close();
  });
});
