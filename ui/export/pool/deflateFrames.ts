// Compresses a run of equally sized frames, each to its own raw DEFLATE
// stream (RFC 1951, no wrapper), as the native side inflates them frame by frame.
import type { CompressReplyOk, CompressRequest } from './compressMessages';

export type DeflateRaw = (frame: Uint8Array) => Uint8Array | Promise<Uint8Array>;

export async function deflateFrames(req: CompressRequest, deflate: DeflateRaw): Promise<CompressReplyOk> {
  const off = req.off ?? 0;
  const len = req.len ?? req.buf.byteLength - off;
  if (!(req.frameLen > 0) || len % req.frameLen !== 0) {
    throw new Error(`batch of ${len} bytes is not a whole number of ${req.frameLen}-byte frames`);
  }
  const view = new Uint8Array(req.buf, off, len);
  const parts: Uint8Array[] = [];
  const lens: number[] = [];
  let total = 0;
  for (let at = 0; at < len; at += req.frameLen) {
    const part = await deflate(view.subarray(at, at + req.frameLen));
    parts.push(part);
    lens.push(part.byteLength);
    total += part.byteLength;
  }
  const out = new Uint8Array(total);
  let pos = 0;
  for (const part of parts) {
    out.set(part, pos);
    pos += part.byteLength;
  }
  return { id: req.id, out: out.buffer, lens, buf: req.buf };
}

export async function deflateWithStream(frame: Uint8Array): Promise<Uint8Array> {
  const stream = new Blob([frame as Uint8Array<ArrayBuffer>]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
