// A game as a link: the recording file in the part of the address after '#', which browsers
// never send to a server. `#replay=DATA`: DATA is the file in base64url (RFC 4648 §5, without
// padding); `#replay=~DATA`: the file deflated (raw deflate, RFC 1951), then base64url, which
// is a third shorter for a whole game. Pure: no document, the browser's CompressionStream
// alone; the module checks what the bytes hold.

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const VALUES = new Map([...ALPHABET].map((c, v) => [c, v]));

export const KEY = 'replay=';
export const DEFLATED = '~';
// What a recording may be at most in the page (the module keeps no more of one), and what
// browsers take as an address at most.
export const RECORDING_LIMIT = 4 << 20;
export const LINK_LIMIT = 2 << 20;

// As the module says it of a file.
export const tooLong = (limit) => `longer than the ${limit >> 20} MiB the page replays`;

export function toBase64url(bytes) {
  let out = '';
  for (let i = 0; i < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | ((bytes[i + 1] ?? 0) << 8) | (bytes[i + 2] ?? 0);
    const left = bytes.length - i;
    out += ALPHABET[n >> 18] + ALPHABET[(n >> 12) & 63];
    if (left > 1) out += ALPHABET[(n >> 6) & 63];
    if (left > 2) out += ALPHABET[n & 63];
  }
  return out;
}

// The bytes of base64url text, or a problem: a character outside the alphabet, or a length
// that no bytes have. Padding is not needed; where a sender added it, it is passed over.
export function fromBase64url(text) {
  const body = text.replace(/=+$/, '');
  if (body.length % 4 === 1) return { problem: `its ${body.length} characters are not base64url of any bytes` };
  const bytes = new Uint8Array(Math.floor((body.length * 3) / 4));
  let bits = 0;
  let value = 0;
  let at = 0;
  for (let i = 0; i < body.length; ++i) {
    const v = VALUES.get(body[i]);
    if (v === undefined) {
      const shown = JSON.stringify(String.fromCodePoint(body.codePointAt(i)));
      return { problem: `the character ${shown} at ${i + 1} is not base64url` };
    }
    value = ((value << 6) | v) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes[at++] = (value >> bits) & 255;
    }
  }
  return { bytes };
}

// The bytes a stream of chunks gives, or a problem once they go past `limit`.
async function collect(stream, limit) {
  const reader = stream.getReader();
  const chunks = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    length += value.length;
    if (length > limit) {
      reader.cancel().catch(() => {});
      return { problem: tooLong(limit) };
    }
    chunks.push(value);
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return { bytes };
}

const through = (bytes, transform) => new Blob([bytes]).stream().pipeThrough(transform);

export async function deflate(bytes) {
  return (await collect(through(bytes, new CompressionStream('deflate-raw')), Infinity)).bytes;
}

export async function inflate(bytes, limit = RECORDING_LIMIT) {
  try {
    return await collect(through(bytes, new DecompressionStream('deflate-raw')), limit);
  } catch {
    return { problem: 'not a recording: its deflated data is corrupt' };
  }
}

// The fragment that carries `bytes`: the deflated form where deflating makes it shorter.
export async function fragmentOf(bytes) {
  const plain = toBase64url(bytes);
  let shorter = plain;
  if (typeof CompressionStream === 'function') {
    const deflated = DEFLATED + toBase64url(await deflate(bytes));
    if (deflated.length < plain.length) shorter = deflated;
  }
  return '#' + KEY + shorter;
}

// Whether an address's fragment (location.hash) asks for a replay.
export function asksForReplay(hash) {
  return hash.replace(/^#/, '').startsWith(KEY);
}

// The recording a fragment carries: null when it asks for no replay, else { bytes } or
// { problem } (in words that follow "the link: ").
export async function recordingOf(hash) {
  if (!asksForReplay(hash)) return null;
  let data = hash.replace(/^#/, '').slice(KEY.length);
  // A mail or chat program may have escaped characters of the address.
  try {
    data = decodeURIComponent(data);
  } catch {
    // left as it came; its '%' is not base64url, which is said below
  }
  const deflated = data.startsWith(DEFLATED);
  if (deflated) data = data.slice(DEFLATED.length);
  if (data.length > (4 * RECORDING_LIMIT) / 3 + 4) {
    return { problem: tooLong(RECORDING_LIMIT) };
  }
  const decoded = fromBase64url(data);
  if (decoded.problem) return { problem: 'not a recording: ' + decoded.problem };
  if (!deflated) return decoded;
  if (typeof DecompressionStream !== 'function') return { problem: 'this browser cannot inflate its deflated form' };
  return inflate(decoded.bytes);
}
