// A fast raw DEFLATE encoder (RFC 1951, one block with the fixed Huffman
// codes) for RGBA frames. Overlay frames are mostly runs of one pixel value
// (transparent or a flat fill), so matching whole pixels — the previous pixel,
// or an earlier pixel of the same value found through a small hash table —
// finds almost everything a general encoder would, at a fraction of its cost.
const WINDOW = 32768;
const MAX_MATCH = 258;
const HASH_BITS = 14;

function reverseBits(code: number, len: number): number {
  let r = 0;
  for (let i = 0; i < len; i++) r |= ((code >> i) & 1) << (len - 1 - i);
  return r;
}

// Fixed literal/length code of a symbol, as [reversed code, length].
function fixedLitLen(sym: number): [number, number] {
  if (sym < 144) return [reverseBits(0x30 + sym, 8), 8];
  if (sym < 256) return [reverseBits(0x190 + sym - 144, 9), 9];
  if (sym < 280) return [reverseBits(sym - 256, 7), 7];
  return [reverseBits(0xc0 + sym - 280, 8), 8];
}

const LEN_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258];
const LEN_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
const DIST_BASE = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073,
  4097, 6145, 8193, 12289, 16385, 24577];
const DIST_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13];

const litBits = new Uint16Array(256);
const litLens = new Uint8Array(256);
for (let b = 0; b < 256; b++) [litBits[b], litLens[b]] = fixedLitLen(b);
const [EOB_BITS, EOB_LEN] = fixedLitLen(256);

// Length and distance codes with their extra bits already appended.
const lenBits = new Uint32Array(MAX_MATCH + 1);
const lenLens = new Uint8Array(MAX_MATCH + 1);
for (let i = 0; i < LEN_BASE.length; i++) {
  const end = i + 1 < LEN_BASE.length ? LEN_BASE[i + 1] : MAX_MATCH + 1;
  const [code, clen] = fixedLitLen(257 + i);
  for (let l = LEN_BASE[i]; l < end && l <= MAX_MATCH; l++) {
    lenBits[l] = code | ((l - LEN_BASE[i]) << clen);
    lenLens[l] = clen + LEN_EXTRA[i];
  }
}
const distBits = new Uint32Array(WINDOW + 1);
const distLens = new Uint8Array(WINDOW + 1);
for (let i = 0; i < DIST_BASE.length; i++) {
  const end = i + 1 < DIST_BASE.length ? DIST_BASE[i + 1] : WINDOW + 1;
  const code = reverseBits(i, 5);
  for (let d = DIST_BASE[i]; d < end; d++) {
    distBits[d] = code | ((d - DIST_BASE[i]) << 5);
    distLens[d] = 5 + DIST_EXTRA[i];
  }
}

let scratch = new Uint8Array(0);
let aligned = new Uint8Array(0);
const table = new Int32Array(1 << HASH_BITS);

export function deflateRgbaFast(frame: Uint8Array): Uint8Array {
  const len = frame.byteLength;
  const need = Math.ceil((len * 9) / 8) + 64;
  if (scratch.byteLength < need) scratch = new Uint8Array(need);
  const out = scratch;
  let src = frame;
  if (frame.byteOffset % 4 !== 0) {
    if (aligned.byteLength < len) aligned = new Uint8Array(len);
    aligned.set(frame);
    src = aligned.subarray(0, len);
  }
  const n = len >>> 2;
  const px = new Uint32Array(src.buffer, src.byteOffset, n);
  table.fill(-1);

  let o = 0;
  let bitbuf = 0;
  let bitcnt = 0;
  const put = (bits: number, count: number) => {
    bitbuf |= bits << bitcnt;
    bitcnt += count;
    while (bitcnt >= 8) {
      out[o++] = bitbuf & 255;
      bitbuf >>>= 8;
      bitcnt -= 8;
    }
  };
  const literal = (b: number) => put(litBits[b], litLens[b]);
  // A match of `bytes` (a multiple of 4, at least 4) at distance `dist`.
  const match = (bytes: number, dist: number) => {
    while (bytes > 0) {
      let l = bytes > MAX_MATCH ? MAX_MATCH : bytes;
      if (bytes > MAX_MATCH && bytes - MAX_MATCH < 3) l = bytes - 3;
      put(lenBits[l], lenLens[l]);
      put(distBits[dist], distLens[dist]);
      bytes -= l;
    }
  };

  put(3, 3); // final block, fixed codes
  let p = 0;
  while (p < n) {
    const v = px[p];
    if (p > 0 && px[p - 1] === v) {
      let q = p + 1;
      while (q < n && px[q] === v) q++;
      match((q - p) * 4, 4);
      p = q;
      continue;
    }
    const h = Math.imul(v, 0x9e3779b1) >>> (32 - HASH_BITS);
    const c = table[h];
    table[h] = p;
    if (c >= 0 && px[c] === v && (p - c) * 4 <= WINDOW) {
      let k = 1;
      const limit = n - p;
      while (k < limit && px[c + k] === px[p + k]) k++;
      match(k * 4, (p - c) * 4);
      p += k;
      continue;
    }
    const at = p * 4;
    literal(src[at]);
    literal(src[at + 1]);
    literal(src[at + 2]);
    literal(src[at + 3]);
    p++;
  }
  for (let i = n * 4; i < len; i++) literal(src[i]);
  put(EOB_BITS, EOB_LEN);
  if (bitcnt > 0) out[o++] = bitbuf & 255;
  return out.slice(0, o);
}
