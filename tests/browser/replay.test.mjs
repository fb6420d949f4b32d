// Games shared as links and files, in Debian's headless Chromium: a link made from each golden
// recording (tests/recordings), and from a recording the terminal's game makes now in a
// pseudo-terminal, replays in the page to the screens `novacaduceus --replay FILE --check`
// shows, counted and digested as it counts and digests them, and ends on its last screen,
// cell by cell; a game played in the page and downloaded gives --check the page's own
// screens; what will not replay is refused with the terminal's line. The terminal's game is
// NOVA_GAME (build/novacaduceus by default).
//
//   NOVA_GAME=build/novacaduceus node --test replay.test.mjs
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';

import { launchChromium, pageDir, root, serve, sleep } from './harness.mjs';
import { pageHook } from './page_hook.mjs';

const game = process.env.NOVA_GAME ?? path.join(root, 'build/novacaduceus');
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

const showsText = (text) => window.novaTest.screen().text.some((row) => row.includes(text));

describe('games as links and files in Chromium', () => {
  before(async () => {
    assert.ok(fs.existsSync(path.join(pageDir, 'index.html')), `no page at ${pageDir}: build it with the wasm preset`);
    assert.ok(fs.existsSync(game), `no terminal game at ${game} (NOVA_GAME)`);
    server = await serve(pageDir);
    browser = await launchChromium();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    fs.rmSync(scratch, { recursive: true, force: true });
    assert.deepEqual(pageErrors, [], 'uncaught errors in the pages');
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
    const viewer = await browser.newPage();
    await viewer.evaluateOnNewDocument(pageHook);
    await viewer.goto(link, { waitUntil: 'load' });
    await ended(viewer, 30000);
    assertSameAsCheck(await shownBy(viewer), checkedWhole, 'the link replayed');
    await viewer.close();
    await page.close();
    await downloads.stop();
  });
});
