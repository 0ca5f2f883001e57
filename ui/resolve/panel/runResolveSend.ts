// One send: render the layers and hand each finished one to the bridge as a
// job of its own; the outcome lands in the send store.
import { errorText } from '../../app/commandTypes';
import { useAppStore } from '../../app/store';
import type { ExportSettings } from '../../app/store/exportPrefs';
import { durationBucket, trackExport } from '../../services/analytics';
import { exportResolveLayers, resolvePrepareLayersDir, resolveSendJob, type ResolveStatus } from '../index';
import { useResolveSend } from './resolveSendStore';
import { sendOutcome } from './sendOutcome';
import { exportFrame, type RenderSize } from './timelineFit';

export interface SendRequest {
  status: ResolveStatus | null;
  render: RenderSize;
  settings: Pick<ExportSettings, 'resolveMode' | 'resolvePosition' | 'format' | 'background' | 'gpu' | 'proresFast' | 'outputDir'>;
  inSec: number;
  outSec: number;
}

export async function runResolveSend(req: SendRequest): Promise<void> {
  const abort = new AbortController();
  const stopWatching = useAppStore.subscribe((s, prev) => {
    if (s.exporting.cancel && !prev.exporting.cancel) abort.abort();
  });
  useResolveSend.setState({ done: null, error: null, busy: true });
  try {
    const { status, render, settings, inSec, outSec } = req;
    const mode = settings.resolveMode;
    const position = settings.resolvePosition;
    const frame = exportFrame(render, status);
    const layersDir = await resolvePrepareLayersDir(settings.outputDir);
    if (abort.signal.aborted) throw new Error('Cancelled.');
    const sendId = Date.now().toString(36);
    const result = await trackExport(
      { format: 'resolve', mode, res: `${render.width}x${render.height}`, fps: render.fps, length: durationBucket(outSec - inSec) },
      () => exportResolveLayers({
        mode, width: render.width, height: render.height, fps: render.fps, format: settings.format,
        background: settings.background, gpu: settings.gpu, proresFast: settings.proresFast, inSec, outSec, layersDir,
        target: `${status?.project ?? ''}\n${status?.timeline ?? ''}`,
        onLayerReady: (layer, recordFrame) =>
          resolveSendJob([frame.place(layer)], mode, position, frame.width, frame.height, sendId, recordFrame, abort.signal),
      }),
    );
    useResolveSend.setState(sendOutcome(result, abort.signal.aborted));
  } catch (err) {
    useResolveSend.setState(abort.signal.aborted
      ? { done: 'Cancelled.', error: null }
      : { done: null, error: { prefix: 'DaVinci Resolve', raw: errorText(err) } });
  } finally {
    stopWatching();
    useResolveSend.setState({ busy: false });
  }
}
