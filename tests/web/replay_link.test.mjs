// A game as a link (web/replay_link.js): base64url as RFC 4648 §5 has it, without padding; the
// deflated form, made where it is shorter and read back; what is not a recording's link is
// said in one line, and nothing inflates past the page's limit.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import zlib from 'node:zlib';

import { pageModule } from './page.mjs';

const { DEFLATED, RECORDING_LIMIT, asksForReplay, fragmentOf, fromBase64url, inflate, recordingOf, toBase64url } =
  await pageModule('replay_link.js');

const bytes = (text) => new TextEncoder().encode(text);

test("base64url: RFC 4648's vectors without padding, the two letters of its own, and every byte", () => {
  const vectors = [['', ''], ['f', 'Zg'], ['fo', 'Zm8'], ['foo', 'Zm9v'], ['foob', 'Zm9vYg'], ['fooba', 'Zm9vYmE'], ['foobar', 'Zm9vYmFy']];
  for (const [plain, coded] of vectors) {
    assert.equal(toBase64url(bytes(plain)), coded, `"${plain}"`);
    assert.deepEqual(fromBase64url(coded), { bytes: bytes(plain) }, coded);
  }
  // 62 and 63 are '-' and '_', where base64 has '+' and '/'.
  assert.equal(toBase64url(Uint8Array.of(0xfb, 0xff, 0xbf)), '-_-_');
  const all = Uint8Array.from({ length: 256 * 3 + 1 }, (_, i) => (i * 7) & 255);
  for (const length of [all.length, all.length - 1, all.length - 2]) {
    const part = all.subarray(0, length);
    assert.equal(toBase64url(part), Buffer.from(part).toString('base64url'), `${length} bytes as node codes them`);
    assert.deepEqual(fromBase64url(toBase64url(part)).bytes, part, `${length} bytes back`);
  }
  assert.deepEqual(fromBase64url('Zm9vYg=='), { bytes: bytes('foob') }, 'padding a sender added is passed over');
});

test('base64url that is not: a character outside the alphabet, a length no bytes have', () => {
  assert.deepEqual(fromBase64url('Zm9v+g'), { problem: 'the character "+" at 5 is not base64url' });
  assert.deepEqual(fromBase64url('Zm 9'), { problem: 'the character " " at 3 is not base64url' });
  assert.deepEqual(fromBase64url('Zm9vY'), { problem: 'its 5 characters are not base64url of any bytes' });
});

test('a fragment carries the deflated form where that is shorter, and the recording comes back from either', async () => {
  const recording = bytes('novacaduceus-recording 1\ngame 1.2\nwindow 80x25\nclock 1\n\n' + '@\0'.repeat(200));
  const fragment = await fragmentOf(recording);
  assert.ok(fragment.startsWith('#replay=' + DEFLATED), `deflated: ${fragment.slice(0, 20)}`);
  assert.ok(fragment.length < '#replay='.length + toBase64url(recording).length, 'and shorter');
  assert.deepEqual(await recordingOf(fragment), { bytes: recording });
  assert.deepEqual(await recordingOf('#replay=' + toBase64url(recording)), { bytes: recording }, 'the plain form');
  // What deflating lengthens goes plain.
  const noise = Uint8Array.from({ length: 40 }, (_, i) => (i * 97 + 13) & 255);
  assert.equal(await fragmentOf(noise), '#replay=' + toBase64url(noise));
  // The deflated form as any deflater makes it, and an address whose characters were escaped.
  const byNode = zlib.deflateRawSync(recording).toString('base64url');
  assert.deepEqual(await recordingOf('#replay=%7E' + byNode), { bytes: recording });
});

test('only a replay= fragment asks for a replay; what is not a recording in it is said', async () => {
  for (const hash of ['', '#', '#help', '#replay', '#x=replay=Zg']) {
    assert.equal(asksForReplay(hash), false, hash);
    assert.equal(await recordingOf(hash), null, hash);
  }
  assert.deepEqual(await recordingOf('#replay='), { bytes: new Uint8Array(0) }, 'empty: for the module to refuse');
  assert.deepEqual(await recordingOf('#replay=ab!'), { problem: 'not a recording: the character "!" at 3 is not base64url' });
  assert.deepEqual(await recordingOf('#replay=~AAAA'), { problem: 'not a recording: its deflated data is corrupt' });
  assert.deepEqual(await recordingOf('#replay=%E0%A4%A'), { problem: 'not a recording: the character "%" at 1 is not base64url' });
});

test('nothing inflates past the limit: a small link of a great many bytes is refused', async () => {
  const bomb = zlib.deflateRawSync(Buffer.alloc(RECORDING_LIMIT + 1));
  assert.ok(bomb.length < 10000, `${bomb.length} bytes`);
  assert.deepEqual(await recordingOf('#replay=~' + bomb.toString('base64url')), {
    problem: 'longer than the 4 MiB the page replays',
  });
  const atLimit = await inflate(zlib.deflateRawSync(Buffer.alloc(RECORDING_LIMIT)));
  assert.equal(atLimit.bytes.length, RECORDING_LIMIT, 'the limit itself inflates');
  assert.deepEqual(await recordingOf('#replay=' + 'A'.repeat((RECORDING_LIMIT * 4) / 3 + 8)), {
    problem: 'longer than the 4 MiB the page replays',
  });
});
