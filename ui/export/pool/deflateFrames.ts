// Compresses a run of equally sized frames, each to its own raw DEFLATE
// stream (RFC 1951, no wrapper), as the native side inflates them frame by frame.
import type { CompressReplyOk, CompressRequest } from './compressMessages';

export type DeflateRaw = (frame: Uint8Array) => Uint8Array | Promise<Uint8Array>;
export type ReadBitmap = (bitmap: ImageBitmap, frameLen: number) => Uint8Array;

function* framesOf(req: CompressRequest, readBitmap?: ReadBitmap): Generator<Uint8Array> {
  if (!(req.frameLen > 0)) throw new Error(`frames of ${req.frameLen} bytes`);
  if (req.frames) {
    if (!readBitmap) throw new Error('bitmap frames cannot be read here');
    for (const bitmap of req.frames) yield readBitmap(bitmap, req.frameLen);
    return;
  }
  if (!req.buf) throw new Error('request carries no frames');
  const off = req.off ?? 0;
  const len = req.len ?? req.buf.byteLength - off;
  if (len % req.frameLen !== 0) {
    throw new Error(`batch of ${len} bytes is not a whole number of ${req.frameLen}-byte frames`);
  }
  const view = new Uint8Array(req.buf, off, len);
  for (let at = 0; at < len; at += req.frameLen) yield view.subarray(at, at + req.frameLen);
}

export async function deflateFrames(req: CompressRequest, deflate: DeflateRaw, readBitmap?: ReadBitmap): Promise<CompressReplyOk> {
  const parts: Uint8Array[] = [];
  const lens: number[] = [];
  let total = 0;
  try {
    for (const frame of framesOf(req, readBitmap)) {
      const part = await deflate(frame);
      parts.push(part);
      lens.push(part.byteLength);
      total += part.byteLength;
    }
  } finally {
    for (const bitmap of req.frames ?? []) bitmap.close();
  }
  const out = new Uint8Array(total);
  let pos = 0;
  for (const part of parts) {
    out.set(part, pos);
    pos += part.byteLength;
  }
  return { id: req.id, out: out.buffer, lens, buf: req.buf ?? new ArrayBuffer(0) };
}

export async function deflateWithStream(frame: Uint8Array): Promise<Uint8Array> {
  const stream = new Blob([frame as Uint8Array<ArrayBuffer>]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
