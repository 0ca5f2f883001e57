// The source video of a burn-in: its frames at the export's times, scaled to
// the export size, and its audio brought along up to where the video is.
import {
  ALL_FORMATS, AudioSampleSink, AudioSampleSource, BlobSource, CanvasSink, EncodedAudioPacketSource, EncodedPacketSink,
  Input, canEncodeAudio, type AudioSample, type EncodedPacket, type InputAudioTrack, type WrappedCanvas,
} from 'mediabunny';
import { getBrowserFile } from '../../app/browser/browserFiles';
import type { BrowserContainer } from './browserExportPlan';

export const NO_VIDEO_DECODE = 'This browser cannot decode the source video. Use an H.264 MP4 source or the desktop app.';
export const NO_AUDIO_DECODE = 'This browser cannot decode the source audio. Convert the source to AAC audio before exporting.';
export const NO_AAC_ENCODE = 'AAC encoding is unavailable in this browser. Try Chrome, Safari, or export a MOV.';
export const SOURCE_TOO_SHORT = 'The source video does not cover the selected export range.';
const AUDIO_BITRATE = 192_000;

interface AudioCarrier {
  source: EncodedAudioPacketSource | AudioSampleSource;
  bringUpTo(videoEnd: number): Promise<void>;
  release(): Promise<void>;
}

export interface BurnSource {
  nextFrame(): Promise<WrappedCanvas['canvas']>;
  audio: AudioCarrier | null;
  release(): Promise<void>;
}

interface Range {
  inSec: number;
  outSec: number;
  fps: number;
  frames: number;
}

function copiedAudio(track: InputAudioTrack, range: Range): AudioCarrier {
  const sink = new EncodedPacketSink(track);
  const source = new EncodedAudioPacketSource('aac');
  let next: EncodedPacket | null | undefined;
  let first = true;
  let config: AudioDecoderConfig | null = null;
  return {
    source,
    async bringUpTo(videoEnd) {
      const until = Math.min(range.outSec, videoEnd);
      if (next === undefined) {
        config = await track.getDecoderConfig();
        next = (await sink.getPacket(range.inSec)) ?? (await sink.getFirstPacket());
      }
      while (next && next.timestamp < until) {
        const packet = next;
        next = await sink.getNextPacket(packet);
        const end = Math.min(packet.timestamp + packet.duration, range.outSec);
        if (end <= range.inSec) continue;
        const start = Math.max(0, packet.timestamp - range.inSec);
        const moved = packet.clone({ timestamp: start, duration: Math.max(0, end - range.inSec - start) });
        await source.add(moved, first && config ? { decoderConfig: config } : undefined);
        first = false;
      }
    },
    async release() {},
  };
}

function reencodedAudio(track: InputAudioTrack, range: Range, codec: 'aac' | 'pcm-s16'): AudioCarrier {
  const sink = new AudioSampleSink(track);
  const source = new AudioSampleSource({ codec, bitrate: AUDIO_BITRATE });
  const samples = sink.samples(range.inSec, range.outSec);
  let held: AudioSample | null = null;
  let ended = false;
  const addTrimmed = async (sample: AudioSample) => {
    const rate = sample.sampleRate;
    const startFrame = Math.ceil(Math.max(0, range.inSec - sample.timestamp) * rate);
    const endFrame = Math.min(sample.numberOfFrames, Math.ceil((range.outSec - sample.timestamp) * rate));
    if (endFrame <= startFrame) return;
    const part = startFrame > 0 || endFrame < sample.numberOfFrames ? sample.trim(startFrame, endFrame) : sample;
    part.setTimestamp(Math.max(0, sample.timestamp + startFrame / rate - range.inSec));
    await source.add(part);
    if (part !== sample) part.close();
  };
  return {
    source,
    async bringUpTo(videoEnd) {
      const until = Math.min(range.outSec, videoEnd);
      while (!ended) {
        if (!held) {
          const step = await samples.next();
          if (step.done) {
            ended = true;
            break;
          }
          held = step.value;
        }
        if (held.timestamp >= until) break;
        const sample = held;
        held = null;
        try {
          await addTrimmed(sample);
        } finally {
          sample.close();
        }
      }
    },
    async release() {
      held?.close();
      await samples.return(undefined).catch(() => undefined);
    },
  };
}

async function openAudio(input: Input, container: BrowserContainer, range: Range): Promise<AudioCarrier | null> {
  const track = await input.getPrimaryAudioTrack();
  if (!track) return null;
  if (track.codec === 'aac') return copiedAudio(track, range);
  if (!(await track.canDecode())) throw new Error(NO_AUDIO_DECODE);
  const codec = container === 'mov' ? 'pcm-s16' : 'aac';
  const encodable = await canEncodeAudio(codec, {
    numberOfChannels: track.numberOfChannels, sampleRate: track.sampleRate, bitrate: AUDIO_BITRATE,
  });
  if (!encodable) throw new Error(NO_AAC_ENCODE);
  return reencodedAudio(track, range, codec);
}

export async function openBurnSource(
  path: string, width: number, height: number, container: BrowserContainer, range: Range,
): Promise<BurnSource> {
  const input = new Input({ source: new BlobSource(await getBrowserFile(path)), formats: ALL_FORMATS });
  try {
    const video = await input.getPrimaryVideoTrack();
    if (!video || !(await video.canDecode())) throw new Error(NO_VIDEO_DECODE);
    const videoEnd = await input.computeDuration([video]);
    const audio = await openAudio(input, container, range);
    const sink = new CanvasSink(video, { width, height, fit: 'contain', poolSize: 2 });
    const times = Array.from({ length: range.frames }, (_, i) => range.inSec + i / range.fps);
    const frames = sink.canvasesAtTimestamps(times);
    let index = 0;
    return {
      audio,
      async nextFrame() {
        const time = times[index++];
        const step = await frames.next();
        if (step.done || !step.value || time === undefined || time >= videoEnd) throw new Error(SOURCE_TOO_SHORT);
        return step.value.canvas;
      },
      async release() {
        await frames.return(undefined).catch(() => undefined);
        await audio?.release();
        input.dispose();
      },
    };
  } catch (error) {
    input.dispose();
    throw error;
  }
}
