// Encodes batches of raw RGBA frames into self-contained segment files with
// the WebAssembly ffmpeg, for codecs the browser cannot encode itself.
import type { FFmpeg } from '@ffmpeg/ffmpeg';
import type { BrowserCodec } from './browserExportPlan';
import { loadWasmFfmpeg } from './wasmLoader';

export interface WasmEncoderOptions {
  width: number;
  height: number;
  fps: number;
  codec: BrowserCodec;
  alpha: boolean;
  bitrateMbps: number;
  cancelled: () => boolean;
}

export interface WasmEncoder {
  encode(bytes: Uint8Array, n: number): Promise<Uint8Array>;
  close(): void;
}

const INPUT = 'frames.rgba';
const CANCEL_POLL_MS = 100;

export function segmentName(codec: BrowserCodec): string {
  return `segment.${codec === 'prores' ? 'mov' : codec === 'vp9' ? 'webm' : 'mp4'}`;
}

export function wasmEncodeArgs(o: Omit<WasmEncoderOptions, 'cancelled'>, n: number): string[] {
  const head = [
    '-hide_banner', '-y', '-f', 'rawvideo', '-pixel_format', 'rgba', '-video_size', `${o.width}x${o.height}`,
    '-framerate', String(o.fps), '-i', INPUT, '-frames:v', String(n), '-an', '-threads', '1',
  ];
  let codec: string[];
  if (o.codec === 'prores') {
    codec = ['-c:v', 'prores_ks', '-profile:v', o.alpha ? '4' : '3', '-pix_fmt', o.alpha ? 'yuva444p10le' : 'yuv422p10le'];
    if (o.alpha) codec.push('-alpha_bits', '16');
  } else if (o.codec === 'vp9') {
    codec = ['-c:v', 'libvpx-vp9', '-pix_fmt', o.alpha ? 'yuva420p' : 'yuv420p', '-b:v', '0', '-crf', '28', '-deadline', 'good',
      '-cpu-used', '4', '-auto-alt-ref', '0'];
  } else {
    codec = ['-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-preset', 'ultrafast', '-bf', '0',
      ...(o.bitrateMbps > 0 ? ['-b:v', `${o.bitrateMbps}M`] : ['-crf', '18'])];
  }
  return [...head, ...codec, segmentName(o.codec)];
}

// The last line ffmpeg logs before a failure is "Aborted()", which says
// nothing; the line before it names the cause.
export class LastLogLine {
  line = '';
  take(message: string): void {
    const text = message.trim();
    if (text && text !== 'Aborted()') this.line = text;
  }
}

export async function createWasmEncoder(options: WasmEncoderOptions): Promise<WasmEncoder> {
  const ffmpeg: FFmpeg = await loadWasmFfmpeg(options.cancelled);
  const log = new LastLogLine();
  ffmpeg.on('log', ({ message }) => log.take(message));
  let terminated = false;
  const terminate = () => {
    if (terminated) return;
    terminated = true;
    ffmpeg.terminate();
  };
  const poll = setInterval(() => {
    if (options.cancelled()) terminate();
  }, CANCEL_POLL_MS);
  const segment = segmentName(options.codec);
  return {
    async encode(bytes, n) {
      const failed = (detail: string) => new Error(`Browser ${options.codec} encoder failed: ${detail}`);
      try {
        await ffmpeg.writeFile(INPUT, bytes);
        let code: number;
        try {
          code = await ffmpeg.exec(wasmEncodeArgs(options, n));
        } catch (error) {
          if (terminated) throw error;
          throw failed(log.line || (error instanceof Error ? error.message : String(error)));
        }
        if (code !== 0) throw failed(log.line || `exit code ${code}`);
        const out = await ffmpeg.readFile(segment);
        if (typeof out === 'string') throw new Error('Browser encoder returned text instead of video');
        return out;
      } finally {
        if (!terminated) {
          await ffmpeg.deleteFile(INPUT).catch(() => undefined);
          await ffmpeg.deleteFile(segment).catch(() => undefined);
        }
      }
    },
    close() {
      clearInterval(poll);
      terminate();
    },
  };
}
