// A layered send: plan the layers, learn from the manifest what is already
// rendered and placed, render the rest and hand each finished layer to the
// bridge while the next one renders.
import { fileExists, readTextFile, saveTextFile } from '../../app/commands';
import { useAppStore } from '../../app/store';
import { errorText } from '../../app/commandTypes';
import { processorCount } from '../../export/driver/loopSizes';
import { preloadForExport } from '../../export/driver/preloads';
import { endExporting, isCancelRequested } from '../../export/driver/progress';
import { CANCELLED, untilCancelled } from '../../export/driver/waits';
import { warmUpRender } from '../../export/driver/warmUp';
import { createCanvas } from '../../gauges/pixels/pixelPlatform';
import type { Ctx2D } from '../../gauges/draw/context';
import { makeRenderEnv, zOrdered } from '../../gauges/render';
import type { BridgeJobResult, Layer } from '../types';
import { type PlannedLayer, planLayers } from './layerPlan';
import type { LayerRoad, RoadSettings } from './layerRoad';
import type { ResolveLayersOptions, ResolveLayersResult } from './layerTypes';
import { type LayerManifest, manifestWriter, parseManifest, resumeState } from './manifest';
import { layersSignature } from './signature';

export const EXPORT_RUNNING = 'An export is already running';
export const PLACE_FAILED = 'Resolve could not place a layer.';

const layerOf = (p: PlannedLayer): Layer => ({ path: p.path, name: p.name, ...p.rect });

async function readStored(path: string) {
  try {
    return parseManifest(await readTextFile(path));
  } catch {
    return null;
  }
}

export async function runResolveLayers(
  o: ResolveLayersOptions, makeRoad: (s: RoadSettings) => LayerRoad,
): Promise<ResolveLayersResult> {
  const store = useAppStore.getState();
  if (store.exporting.active) throw new Error(EXPORT_RUNNING);
  const { project, duration, sources, gauges: allGauges } = store;
  const W = o.width;
  const H = o.height;
  const container = o.format === 'mp4' ? 'mp4' : 'mov';
  const S = Math.max(1, Math.round((o.outSec - o.inSec) * o.fps));
  const inPoint = o.inSec > 0 ? o.inSec : undefined;
  const outPoint = o.outSec < duration ? o.outSec : undefined;
  const visible = zOrdered(allGauges.filter((g) => g.visible));

  const signature = layersSignature({
    mode: o.mode, width: W, height: H, fps: o.fps, container, background: o.background, fillBg: container === 'mp4',
    gpu: o.gpu, proresFast: o.proresFast, inSec: o.inSec, outSec: o.outSec, unitSystem: project.unitSystem,
    inPoint, outPoint, duration, gauges: visible, sources,
  });
  const manifestPath = `${o.layersDir}/manifest-${signature}.json`;
  const env = makeRenderEnv({
    W, H, t: o.inSec, unitSystem: project.unitSystem, duration, inPoint: inPoint ?? null, outPoint: outPoint ?? null, sources,
  });
  const planned = planLayers({
    mode: o.mode, width: W, height: H, inSec: o.inSec, outSec: o.outSec, layersDir: o.layersDir, signature,
    extension: container, allGauges, visible, env,
  });
  const totalLayers = planned.length;
  if (totalLayers === 0) return { cancelled: false, totalLayers: 0, sentCount: 0, alreadySent: 0, layers: [] };

  const resume = await resumeState(planned.map((p) => p.path), await readStored(manifestPath), o.target, fileExists);
  const { rendered, sent, alreadySent } = resume;
  let recordFrame = resume.recordFrame;
  let degraded = resume.keptDegraded;
  const toRender = rendered.filter((r) => !r).length;

  const manifest = (): LayerManifest => ({
    version: 1, signature, mode: o.mode, target: o.target, ...(recordFrame !== undefined ? { recordFrame } : {}), degraded,
    layers: planned.map((p, i) => ({ ...layerOf(p), rendered: rendered[i], sent: sent[i] })),
  });
  const writer = manifestWriter(manifestPath, manifest, saveTextFile);

  if (useAppStore.getState().exporting.active) throw new Error(EXPORT_RUNNING);
  store.setExporting({
    active: true, frame: 0, total: Math.max(1, toRender * S), cancel: false, diag: toRender > 0 ? 'preloading map tiles…' : '',
  });
  void writer.write();

  let warning = '';
  let road: LayerRoad | null = null;
  const started = performance.now();
  let framesRendered = 0;
  let cancelled = false;
  let sentCount = 0;
  let sendError: string | undefined;
  let sends: Promise<void> = Promise.resolve();
  const layers: Layer[] = [];

  if (toRender > 0) {
    try {
      const answer = await preloadForExport(allGauges, sources, W, H, { inSec: o.inSec, outSec: o.outSec });
      if (answer === CANCELLED) {
        endExporting();
        await writer.settled();
        return { cancelled: true, totalLayers, sentCount: 0, alreadySent, layers: [] };
      }
      warning = answer;
      if (warning) degraded = true;
    } catch (error) {
      endExporting();
      throw error;
    }
  }

  const placed = (answer: BridgeJobResult | void | undefined, i: number) => {
    sent[i] = true;
    if (recordFrame === undefined && answer && typeof answer.frame === 'number') recordFrame = answer.frame;
    void writer.write();
  };

  const queueSend = (i: number) => {
    const onLayerReady = o.onLayerReady;
    if (!onLayerReady) return;
    const layer = layerOf(planned[i]);
    sends = sends.then(async () => {
      if (sendError !== undefined) return;
      if (isCancelRequested()) {
        cancelled = true;
        return;
      }
      useAppStore.getState().setExporting({ diag: `Sending ${layer.name} to Resolve…` });
      try {
        const pending = onLayerReady(layer, recordFrame);
        const answer = await untilCancelled(pending);
        if (answer === CANCELLED) {
          cancelled = true;
          // The bridge may still place it; then the manifest must say so.
          pending.then((late) => {
            if (!late || late.ok) placed(late, i);
          }, () => undefined);
          return;
        }
        if (answer && !answer.ok) {
          sendError = answer.message || PLACE_FAILED;
          return;
        }
        placed(answer, i);
        sentCount++;
      } catch (error) {
        sendError ??= errorText(error);
      }
    });
  };

  try {
    useAppStore.getState().setExporting({ diag: warning });
    const processors = processorCount();
    if (toRender > 0) {
      const scratch = createCanvas(W, H).getContext('2d') as Ctx2D | null;
      if (scratch) await warmUpRender(scratch, allGauges, env);
      road = makeRoad({
        fps: o.fps, inSec: o.inSec, outSec: o.outSec, container, background: o.background, gpu: o.gpu,
        proresFast: o.proresFast, bitrateMbps: store.exportSettings.bitrateMbps, layersDir: o.layersDir, processors,
      });
    }
    for (let i = 0; i < totalLayers; i++) {
      if (isCancelRequested()) cancelled = true;
      if (cancelled || sendError !== undefined) break;
      const layer = planned[i];
      if (!rendered[i]) {
        const done = await road!.render({
          layer, env, frames: S, offset: framesRendered, label: `Layer ${i + 1}/${totalLayers}: ${layer.name}`,
        });
        if (!done) {
          cancelled = true;
          break;
        }
        rendered[i] = true;
        framesRendered += S;
        void writer.write();
      }
      layers.push(layerOf(layer));
      if (!sent[i]) queueSend(i);
    }
  } finally {
    await sends;
    void writer.write();
    await writer.settled();
    road?.close();
    endExporting();
    if (framesRendered > 0 && road) {
      console.info(`[resolve-export] ${road.summary()} · ${totalLayers} layer(s) · ${Math.round(performance.now() - started)} ms`);
    }
  }

  return {
    cancelled, totalLayers, sentCount, alreadySent,
    ...(sendError !== undefined ? { sendError } : {}),
    ...(warning ? { warning } : {}),
    layers,
  };
}
