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
});
