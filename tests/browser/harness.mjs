// What the browser test and the benchmark share: Debian's Chromium started through
// puppeteer-core, a static server of the page folder under a sub-path, the CPU of a process
// tree from /proc, and a small PNG reader for screenshots.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const pageDir = process.env.NOVA_WEB_DIR ?? path.join(root, 'build/web');

// Chromium from CHROMIUM, else the first chromium on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  return null;
}

// How the browser composites: in software (what --disable-gpu leaves, as on a machine
// without a usable GPU driver), or through SwiftShader, the GPU emulated on the CPU (what a
// desktop browser falls back to in virtual machines and remote sessions).
export const compositors = {
  software: { name: 'software compositing (--disable-gpu)', args: ['--disable-gpu'] },
  swiftshader: {
    name: 'SwiftShader (--use-angle=swiftshader)',
    args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  },
};

// A headless Chromium with a profile of its own that is removed on close, compositing as
// `compositor` says. Nothing it does on its own reaches the network: no background fetches,
// updates, sync or QUIC.
export async function launchChromium(compositor = 'software') {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium: set CHROMIUM or put chromium on PATH');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nova-chromium-'));
  const args = [
    '--headless=new',
    // The window as large as the viewports the tests and the benchmark set: headless
    // Chromium's own is 800x600, and it composites only what lies inside it.
    '--window-size=1280,800',
    ...compositors[compositor].args,
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  // Chromium refuses to start its sandbox as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath,
    headless: false, // --headless=new above says it
    args,
    defaultViewport: null,
    protocolTimeout: 30000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      fs.rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

const mimeTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves `dir` at http://127.0.0.1:PORT`prefix` on a free port and nothing anywhere else;
// every request is logged with its status and the bytes of its body, so a test can see what
// the page asked for. `dir` may instead be a table of the files served, by their names under
// the prefix.
export async function serve(dir, prefix = '/deep/sub/path/') {
  const requests = [];
  const fileOf = (rel) => {
    if (typeof dir !== 'string') return Object.hasOwn(dir, rel) ? dir[rel] : null;
    const file = path.resolve(dir, rel);
    return file.startsWith(path.resolve(dir) + path.sep) ? file : null;
  };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let status = 404;
    let body = 'not found\n';
    let type = 'text/plain; charset=utf-8';
    if (req.method === 'GET' && url.pathname.startsWith(prefix)) {
      let rel = decodeURIComponent(url.pathname.slice(prefix.length));
      if (rel === '') rel = 'index.html';
      const file = fileOf(rel);
      if (file && fs.existsSync(file) && fs.statSync(file).isFile()) {
        status = 200;
        body = fs.readFileSync(file);
        type = mimeTypes[path.extname(file)] ?? 'application/octet-stream';
      }
    }
    requests.push({ method: req.method, path: url.pathname, status, bytes: Buffer.byteLength(body) });
    res.writeHead(status, { 'Content-Type': type, 'Content-Length': Buffer.byteLength(body) });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    url: origin + prefix,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// ---- CPU of a process tree --------------------------------------------------------------

const clockTicks = (() => {
  try {
    return Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;
  } catch {
    return 100;
  }
})();

function readStat(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The name in parentheses may hold blanks; the fields after it are plain.
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(fields[1]), cpuTicks: Number(fields[11]) + Number(fields[12]) };
  } catch {
    return null; // gone meanwhile
  }
}

// Seconds of CPU used so far by `pid` and its descendants: the nanoseconds each of their
// threads has run (/proc/PID/task/TID/schedstat), or clock ticks (/proc/PID/stat) where the
// kernel keeps no schedstat. Ticks are a hundredth of a second, too coarse for a page that
// costs a few percent of a core.
export function treeCpuSeconds(pid) {
  const stats = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = readStat(entry);
    if (stat) stats.set(Number(entry), stat);
  }
  const children = new Map();
  for (const [p, stat] of stats) {
    if (!children.has(stat.ppid)) children.set(stat.ppid, []);
    children.get(stat.ppid).push(p);
  }
  let seconds = 0;
  const todo = [pid];
  while (todo.length) {
    const p = todo.pop();
    seconds += processCpuSeconds(p, stats.get(p));
    todo.push(...(children.get(p) ?? []));
  }
  return seconds;
}

function processCpuSeconds(pid, stat) {
  try {
    let nanoseconds = 0;
    for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
      nanoseconds += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
    }
    return nanoseconds / 1e9;
  } catch {
    return (stat?.cpuTicks ?? 0) / clockTicks;  // gone meanwhile, or no schedstat
  }
}

// The tree's CPU over `seconds` of wall time, as a percentage of one core.
export async function cpuPercentOver(pid, seconds) {
  const cpuBefore = treeCpuSeconds(pid);
  const start = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  return (100 * (treeCpuSeconds(pid) - cpuBefore)) / wall;
}

// ---- PNG ------------------------------------------------------------------------------

// The pixels of an 8-bit, non-interlaced RGB or RGBA PNG (what Chromium's screenshots are):
// { width, height, pixel(x, y) -> [r, g, b] }.
export function readPng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const chunk = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      const [depth, colourType, , , interlace] = chunk.subarray(8, 13);
      if (depth !== 8 || interlace !== 0 || (colourType !== 2 && colourType !== 6)) {
        throw new Error(`PNG form not read here: depth ${depth}, colour type ${colourType}`);
      }
      channels = colourType === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = (line[i] + predictor) & 0xff;
    }
  }
  return {
    width,
    height,
    pixel(x, y) {
      const i = y * stride + x * channels;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
  };
}

// ---- The page -------------------------------------------------------------------------

// Until the page's module has presented its first frame.
export async function waitForFirstFrame(page, timeout = 15000) {
  await page.waitForFunction(() => window.novaTest && window.novaTest.frames > 0, { timeout, polling: 'raf' });
}

// Until some row of the presented screen holds `text`.
export async function waitForText(page, text, timeout = 15000) {
  try {
    await page.waitForFunction((t) => window.novaTest.screen().text.some((row) => row.includes(t)), { timeout }, text);
  } catch (error) {
    const rows = await page.evaluate(() => window.novaTest.screen().text).catch(() => []);
    throw new Error(`"${text}" not shown within ${timeout} ms; the screen:\n${rows.join('\n')}`, { cause: error });
  }
}

// The first node of an accessibility snapshot, depth first, for which `where` holds.
export function findNode(node, where) {
  if (!node) return null;
  if (where(node)) return node;
  for (const child of node.children ?? []) {
    const found = findNode(child, where);
    if (found) return found;
  }
  return null;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page's contract with the module as the build wrote it from the game's C++
// (page_contract.js): what novaKey answers, the modifier bits, the waits and the palette.
export function pageContract() {
  return import(pathToFileURL(path.join(pageDir, 'page_contract.js')).href);
}
