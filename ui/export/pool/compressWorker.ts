// Module worker: answers each compression request with one reply, handing
// the request's buffer back so the page can reuse it.
import type { CompressReply, CompressRequest } from './compressMessages';
import { deflateFrames } from './deflateFrames';
import { deflateRgbaFast } from './fastDeflate';
import { readBitmap } from './readBitmaps';

const scope = self as unknown as {
  onmessage: ((e: MessageEvent<CompressRequest>) => void) | null;
  postMessage(message: CompressReply, transfer: Transferable[]): void;
};

scope.onmessage = (e) => {
  const req = e.data;
  deflateFrames(req, deflateRgbaFast, readBitmap).then(
    (reply) => scope.postMessage(reply, [reply.out, reply.buf]),
    (err: unknown) => scope.postMessage({ id: req?.id, err: err instanceof Error ? err.message : String(err) }, []),
  );
};
