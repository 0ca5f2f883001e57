// Messages between the compression pool and its workers.
export interface CompressRequest {
  id: number;
  buf: ArrayBuffer;
  off?: number;
  len?: number;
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
