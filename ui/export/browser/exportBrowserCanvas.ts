// The browser editor's export: draws every frame, encodes it with the
// browser's own encoder where it can (the WebAssembly ffmpeg otherwise), and
// writes the file into a picked folder or a download.
import {
  ALL_FORMATS, BufferSource, CanvasSource, EncodedPacketSink, EncodedVideoPacketSource, Input, MovOutputFormat,
  Mp4OutputFormat, Output, StreamTarget, WebMOutputFormat, canEncodeVideo, type OutputFormat,
} from 'mediabunny';
import { browserFilesAreSame, getBrowserWritable, writeBrowserBlob } from '../../app/browser/browserFiles';
import {
  type BrowserContainer, type BrowserExportPlan, MIME_BY_CONTAINER, STREAM_CHUNK_BYTES, planBrowserExport,
} from './browserExportPlan';
import { type BurnSource, openBurnSource } from './burnSource';
import { exportBrowserPng } from './exportBrowserPng';
import { type BrowserExportOptions, type BrowserExportResult, context2d, yieldToPage } from './exportTypes';
import { finalizeWithin, settleWithin } from './finalizeWithin';
import { CappedMemoryFile } from './memoryTarget';
import { type WasmEncoder, createWasmEncoder } from './wasmEncoder';

export type { BrowserExportOptions, BrowserExportResult } from './exportTypes';

const NO_SOURCE = 'Burn-in needs a video — load one in the Data panel.';
const SAME_FILE = 'Choose a different output file. Burn-in cannot replace its source video.';
const EMPTY_SEGMENT = 'The browser encoder returned an empty video segment.';
const STALLED = 'The browser video encoder stalled while finalizing. Try again with GPU encoding off.';
const DROPPED = 'The browser encoder dropped frames. Try a lower resolution or frame rate, or turn hardware encoding off.';
const FINALIZING = 'Finalizing video…';

type Road = { kind: 'webcodecs'; preference: string } | { kind: 'wasm' };

async function chooseRoad(plan: BrowserExportPlan, width: number, height: number, fps: number, gpu: boolean): Promise<Road> {
  if (plan.codec === 'prores') return { kind: 'wasm' };
  const ask = (hardwareAcceleration: BrowserExportPlan['preference']) =>
    canEncodeVideo(plan.codec, {
      width, height, frameRate: fps, bitrate: plan.bitrate, alpha: plan.keepAlpha ? 'keep' : 'discard',
      latencyMode: 'realtime', hardwareAcceleration,
    }).catch(() => false);
  if (await ask(plan.preference)) return { kind: 'webcodecs', preference: plan.preference };
  if (gpu && (await ask('no-preference'))) return { kind: 'webcodecs', preference: 'no-preference' };
  return { kind: 'wasm' };
}

function outputFormat(container: BrowserContainer): OutputFormat {
  if (container === 'webm') return new WebMOutputFormat();
  if (container === 'mov') return new MovOutputFormat({ fastStart: false });
  return new Mp4OutputFormat({ fastStart: false });
}

export async function exportBrowserCanvas(options: BrowserExportOptions): Promise<BrowserExportResult> {
  const { canvas, settings, outPath, draw, cancelled, progress } = options;
  const { width, height } = canvas;
  const plan = planBrowserExport(width, height, settings);
  if (settings.format === 'png') return exportBrowserPng(options, plan.frames);

  const { fps, inSec, outSec } = settings;
  const frames = plan.frames;
  const road = await chooseRoad(plan, width, height, fps, settings.gpu);
  const diag = road.kind === 'webcodecs' ? `WebCodecs ${plan.codec} · ${road.preference}` : `WebAssembly ${plan.codec} · CPU encoding`;
  progress(0, frames, diag);

  let burn: BurnSource | null = null;
  let encoder: WasmEncoder | null = null;
  let output: Output | null = null;
  let writable: FileSystemWritableFileStream | null = null;
  let memory: CappedMemoryFile | null = null;
  let finished = false;
  try {
    if (settings.format === 'burn') {
      const source = options.source;
      if (!source) throw new Error(NO_SOURCE);
      if (await browserFilesAreSame(source, outPath)) throw new Error(SAME_FILE);
      burn = await openBurnSource(source, width, height, plan.container, { inSec, outSec, fps, frames });
    }

    writable = await getBrowserWritable(outPath);
    memory = writable ? null : new CappedMemoryFile();
    const target = new StreamTarget((writable ?? memory!.stream) as WritableStream, { chunked: true, chunkSize: STREAM_CHUNK_BYTES });
    output = new Output({ format: outputFormat(plan.container), target });
    const failure = () => memory?.failure ?? null;

    let packets = 0;
    let canvasSource: CanvasSource | null = null;
    let packetSource: EncodedVideoPacketSource | null = null;
    if (road.kind === 'webcodecs') {
      canvasSource = new CanvasSource(canvas, {
        codec: plan.codec, bitrate: plan.bitrate, alpha: plan.keepAlpha ? 'keep' : 'discard', latencyMode: 'realtime',
        hardwareAcceleration: road.preference as BrowserExportPlan['preference'],
        onEncodedPacket: () => void packets++,
      });
      output.addVideoTrack(canvasSource, { frameRate: fps });
    } else {
      packetSource = new EncodedVideoPacketSource(plan.codec);
      output.addVideoTrack(packetSource, { frameRate: fps });
    }
    if (burn?.audio) output.addAudioTrack(burn.audio.source);
    if (road.kind === 'wasm') {
      encoder = await createWasmEncoder({
        width, height, fps, codec: plan.codec, alpha: plan.keepAlpha, bitrateMbps: settings.bitrateMbps, cancelled,
      });
    }
    await output.start();

    const ctx = context2d(canvas);
    const batch = road.kind === 'wasm' ? plan.wasmBatch : 1;
    const frameBytes = width * height * 4;
    let done = 0;
    let firstSegment = true;
    while (done < frames && !cancelled()) {
      const n = Math.min(batch, frames - done);
      const raw = road.kind === 'wasm' ? new Uint8Array(n * frameBytes) : null;
      for (let k = 0; k < n; k++) {
        const i = done + k;
        await draw(inSec + i / fps, i);
        ctx.save();
        ctx.globalCompositeOperation = 'destination-over';
        if (burn) {
          const frame = await burn.nextFrame();
          ctx.drawImage(frame, 0, 0, width, height);
          ctx.fillStyle = '#000000';
          ctx.fillRect(0, 0, width, height);
        } else if (!plan.keepAlpha) {
          ctx.fillStyle = settings.background;
          ctx.fillRect(0, 0, width, height);
        }
        ctx.restore();
        if (canvasSource) await canvasSource.add(i / fps, 1 / fps);
        else raw!.set(ctx.getImageData(0, 0, width, height).data, k * frameBytes);
      }
      if (encoder && packetSource && raw) {
        const segment = await encoder.encode(raw, n);
        const added = await addSegment(segment, packetSource, done, fps, firstSegment);
        firstSegment = false;
        if (added !== n) throw new Error(`The browser encoder produced ${added} frames; expected ${n}.`);
      }
      done += n;
      const fault = failure();
      if (fault) throw fault;
      await burn?.audio?.bringUpTo(inSec + done / fps);
      progress(done, frames, diag);
      await yieldToPage();
    }
    if (done < frames) return { framesWritten: done, cancelled: true, outputDir: outPath };

    canvasSource?.close();
    packetSource?.close();
    burn?.audio?.source.close();
    progress(done, frames, FINALIZING);
    const outcome = await finalizeWithin(output.finalize(), cancelled);
    if (outcome !== 'done') {
      await settleWithin(() => Promise.all([canvasSource, packetSource, burn?.audio?.source].map(forceClose)));
      if (outcome === 'cancel') return { framesWritten: done, cancelled: true, outputDir: outPath };
      throw new Error(STALLED);
    }
    const fault = failure();
    if (fault) throw fault;
    if (canvasSource && packets !== frames) throw new Error(DROPPED);
    finished = true;
    // Finalizing closed the picked file's stream; a download is saved now.
    writable = null;
    if (memory) await writeBrowserBlob(outPath, memory.blob(MIME_BY_CONTAINER[plan.container]));
    return { framesWritten: done, cancelled: false, outputDir: outPath };
  } catch (error) {
    // A download past the limit breaks the muxer's writes; its own message says why.
    throw memory?.failure ?? error;
  } finally {
    await burn?.release().catch(() => undefined);
    encoder?.close();
    if (output && !finished && output.state !== 'canceled' && output.state !== 'finalized') {
      const unfinished = output;
      await settleWithin(() => unfinished.cancel());
    }
    if (writable) {
      const open = writable;
      await settleWithin(() => open.abort());
    }
  }
}

// The library keeps its forced flush internal; a stalled encoder must still be let go.
type ForceClosable = { _flushOrWaitForOngoingClose?: (force: boolean) => Promise<void> };
function forceClose(source: object | null | undefined): Promise<void> | undefined {
  return (source as ForceClosable | null | undefined)?._flushOrWaitForOngoingClose?.(true);
}

async function addSegment(
  segment: Uint8Array, target: EncodedVideoPacketSource, firstFrame: number, fps: number, first: boolean,
): Promise<number> {
  const input = new Input({ source: new BufferSource(segment), formats: ALL_FORMATS });
  try {
    const track = await input.getPrimaryVideoTrack();
    if (!track) throw new Error(EMPTY_SEGMENT);
    const decoderConfig = await track.getDecoderConfig();
    const sink = new EncodedPacketSink(track);
    let k = 0;
    for await (const packet of sink.packets()) {
      const moved = packet.clone({ timestamp: (firstFrame + k) / fps, duration: 1 / fps });
      // Each segment starts with a key frame and carries its own codec setup.
      await target.add(moved, decoderConfig && (first || k === 0) ? { decoderConfig } : undefined);
      k++;
    }
    return k;
  } finally {
    input.dispose();
  }
}
