// Messages between the compression pool and its workers. A request carries
// either raw RGBA frames in `buf` or, when the page can hand drawn frames over
// without reading them back itself, the frames as bitmaps for the worker to read.
export interface CompressRequest {
  id: number;
  buf?: ArrayBuffer;
  off?: number;
  len?: number;
  frames?: ImageBitmap[];
  frameLen: number;
}

export interface CompressReplyOk {
  id: number;
  out: ArrayBuffer;
  lens: number[];
  buf: ArrayBuffer;
}

export interface CompressReplyErr {
  id: number;
  err: string;
}

export type CompressReply = CompressReplyOk | CompressReplyErr;
