// The in-page H.264 road: the web view's own encoder, when it accepts the
// settings and keeps up, writes an Annex-B stream straight into the session.
import { deleteFile, videoBegin, videoEnd, videoWriteRaw } from '../../app/commands';
import { errorText } from '../../app/commandTypes';
import type { Gauge } from '../../app/store/projectModel';
import { drawOverlay, type RenderEnv } from '../../gauges/render';
import { renderUntilTilesLoaded } from '../../maps';
import type { ExportResult } from './exportTypes';
import { withTimeout } from './waits';
import { fillBehind } from './fillBehind';
import { endExporting, isCancelRequested, perFrame, progressReporter } from './progress';

const CODECS = ['avc1.640034', 'avc1.4D0034', 'avc1.640028', 'avc1.4D0028'];
const PREFERENCES: HardwareAcceleration[] = ['prefer-hardware', 'no-preference'];
const STALLED = 'video encoder stalled — try again with GPU encoding off';

const hasWebCodecs = () => typeof VideoEncoder !== 'undefined' && typeof VideoFrame !== 'undefined';
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export function encoderBitrate(width: number, height: number, fps: number, bitrateMbps = 0): number {
  return bitrateMbps > 0 ? Math.round(bitrateMbps * 1_000_000) : Math.max(4_000_000, Math.round(width * height * 0.1 * fps));
}

export async function probeVideoEncoder(width: number, height: number, fps: number, bitrateMbps = 0): Promise<VideoEncoderConfig | null> {
  if (!hasWebCodecs()) return null;
  const bitrate = encoderBitrate(width, height, fps, bitrateMbps);
  for (const hardwareAcceleration of PREFERENCES) {
    for (const codec of CODECS) {
      const config: VideoEncoderConfig = {
        codec, width, height, bitrate, framerate: fps, latencyMode: 'realtime', avc: { format: 'annexb' }, hardwareAcceleration,
      };
      try {
        if ((await VideoEncoder.isConfigSupported(config)).supported) return config;
      } catch {
        // counts as unsupported
      }
    }
  }
  return null;
}

async function drainTo(encoder: VideoEncoder, most: number): Promise<void> {
  while (encoder.encodeQueueSize > most) await sleep(0);
}

export async function measureEncoderSpeed(width: number, height: number, fps: number, config: VideoEncoderConfig): Promise<boolean> {
  if (!hasWebCodecs()) return false;
  let failed = false;
  let encoder: VideoEncoder | null = null;
  try {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const ctx = canvas.getContext('2d')!;
    encoder = new VideoEncoder({ output: () => undefined, error: () => { failed = true; } });
    encoder.configure(config);
    const started = performance.now();
    for (let k = 0; k < 24; k++) {
      ctx.fillStyle = k % 2 ? '#00ff00' : '#00fe00';
      ctx.fillRect(0, 0, width, height);
      const frame = new VideoFrame(canvas, { timestamp: Math.round((k * 1_000_000) / fps) });
      encoder.encode(frame, { keyFrame: k === 0 });
      frame.close();
      if (encoder.encodeQueueSize > 8) await drainTo(encoder, 4);
    }
    if (!(await withTimeout(encoder.flush(), 5000))) failed = true;
    const speed = 24 / ((performance.now() - started) / 1000);
    encoder.close();
    const fast = !failed && speed > 60;
    console.info(`export: in-page ${config.codec} ${config.hardwareAcceleration} ${speed.toFixed(1)} fps → ${fast ? 'used' : 'not used'}`);
    return fast;
  } catch (err) {
    try {
      encoder?.close();
    } catch {
      // already closed
    }
    console.info(`export: in-page encoder test failed: ${errorText(err)}`);
    return false;
  }
}

export interface WebCodecsInput {
  gauges: readonly Gauge[];
  width: number;
  height: number;
  fps: number;
  inSec: number;
  background: string;
  gpu: boolean;
  total: number;
  outPath: string;
  canvas: HTMLCanvasElement;
  ctx: CanvasRenderingContext2D;
  env: RenderEnv;
  config: VideoEncoderConfig;
  sink?: StreamSink;
}

// Where the encoded stream goes: an encoded session of the native side.
export interface StreamSink {
  begin(): Promise<unknown>;
  write(bytes: Uint8Array): Promise<unknown>;
  end(): Promise<unknown>;
  remove(): Promise<unknown>;
}

function sessionSink(input: WebCodecsInput): StreamSink {
  return {
    begin: () => videoBegin(input.width, input.height, input.fps, input.outPath, 'mp4', input.background, input.gpu, true, false),
    write: (bytes) => videoWriteRaw(bytes),
    end: () => videoEnd(),
    remove: () => deleteFile(input.outPath),
  };
}

export async function encodeWithWebCodecs(input: WebCodecsInput): Promise<ExportResult> {
  const { width: w, height: h, fps, total, outPath, ctx, canvas, env, config } = input;
  const report = progressReporter(total);
  const sink = input.sink ?? sessionSink(input);
  let recorded: string | null = null;
  let pending: Uint8Array[] = [];
  let pendingBytes = 0;
  let sends: Promise<void> = Promise.resolve();
  const flushPending = () => {
    if (pendingBytes === 0) return;
    const joined = new Uint8Array(pendingBytes);
    let at = 0;
    for (const part of pending) {
      joined.set(part, at);
      at += part.byteLength;
    }
    pending = [];
    pendingBytes = 0;
    sends = sends.then(() => sink.write(joined)).then(() => undefined, (err) => { recorded ??= errorText(err); });
  };
  const encoder = new VideoEncoder({
    output: (chunk) => {
      const bytes = new Uint8Array(chunk.byteLength);
      chunk.copyTo(bytes);
      pending.push(bytes);
      pendingBytes += bytes.byteLength;
      if (pendingBytes >= 1_000_000) flushPending();
    },
    error: (err) => { recorded ??= errorText(err); },
  });
  let encodedFrames = 0;
  let cancelled = false;
  let sessionOpen = false;
  let render = 0;
  let encodeWait = 0;
  const hw = config.hardwareAcceleration === 'prefer-hardware' ? 'hw' : 'sw';
  try {
    encoder.configure(config);
    report(0, `WebCodecs ${config.codec} ${config.hardwareAcceleration}`);
    await sink.begin();
    sessionOpen = true;
    const K = Math.max(1, Math.round(fps * 2));
    for (let i = 0; i < total; i++) {
      if (isCancelRequested()) {
        cancelled = true;
        break;
      }
      if (recorded) throw new Error(recorded);
      const t0 = performance.now();
      env.t = input.inSec + i / fps;
      await renderUntilTilesLoaded(() => drawOverlay(ctx, input.gauges, env));
      fillBehind(ctx, input.background, w, h);
      const frame = new VideoFrame(canvas, {
        timestamp: Math.round((i * 1_000_000) / fps), duration: Math.round(1_000_000 / fps),
      });
      encoder.encode(frame, { keyFrame: i % K === 0 });
      frame.close();
      encodedFrames++;
      const t1 = performance.now();
      render += t1 - t0;
      if (encoder.encodeQueueSize > 8) {
        const since = performance.now();
        while (encoder.encodeQueueSize > 4 && !recorded && !isCancelRequested()) {
          if (performance.now() - since > 15_000) throw new Error(STALLED);
          await sleep(50);
        }
        encodeWait += performance.now() - since;
        if (recorded) throw new Error(recorded);
      }
      const diag = i % 30 === 29
        ? `WC ${hw} · render ${perFrame(render, i + 1)} · enc-wait ${perFrame(encodeWait, i + 1)} ms/f · q${encoder.encodeQueueSize}`
        : undefined;
      report(i + 1, diag);
    }
    if (!(await withTimeout(encoder.flush(), 5000)) && !cancelled) throw new Error(STALLED);
    flushPending();
    await sends;
    if (recorded) throw new Error(recorded);
    sessionOpen = false;
    await sink.end();
    if (cancelled) await sink.remove().catch(() => undefined);
  } finally {
    try {
      encoder.close();
    } catch {
      // already closed after an error
    }
    if (sessionOpen) await sink.end().catch(() => undefined);
    cancelled = cancelled || isCancelRequested();
    endExporting();
    console.info(`export: ${encodedFrames}/${total} frames in-page H.264 · render ${render.toFixed(0)} · enc-wait ${encodeWait.toFixed(0)} ms`);
  }
  return {
    framesWritten: encodedFrames, cancelled, outputDir: outPath,
    timing: { render, readback: 0, encodeWait, compressWait: 0, invoke: 0 },
  };
}
