// The in-page H.264 road with its stream collected in the page instead of a
// native session, so the browser test can check what the encoder produced.
import { makeRenderEnv } from '../../gauges/render';
import { encodeWithWebCodecs, measureEncoderSpeed, probeVideoEncoder } from '../../export/driver/webCodecs';

export async function encodeInPage(width: number, height: number, frames: number) {
  const config = await probeVideoEncoder(width, height, 30);
  if (!config) return { config: null };
  const fast = await measureEncoderSpeed(width, height, 30, config);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d')!;
  const env = makeRenderEnv({ W: width, H: height, t: 0, unitSystem: 'metric', duration: 10, sources: [] });
  const parts: Uint8Array[] = [];
  const calls: string[] = [];
  const result = await encodeWithWebCodecs({
    gauges: [], width, height, fps: 30, inSec: 0, background: '#00ff00', gpu: true, total: frames, outPath: '/x.mp4',
    canvas, ctx, env, config,
    sink: {
      begin: async () => calls.push('begin'),
      write: async (bytes) => { parts.push(bytes.slice()); calls.push('write'); },
      end: async () => calls.push('end'),
      remove: async () => calls.push('remove'),
    },
  });
  const bytes = parts.flatMap((p) => Array.from(p));
  return { config: config.codec, fast: typeof fast, framesWritten: result.framesWritten, calls: [...new Set(calls)], bytes };
}
