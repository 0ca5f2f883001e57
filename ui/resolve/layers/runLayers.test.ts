import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../../app/store';
import type { Gauge } from '../../app/store/projectModel';
import { createGauge } from '../../gauges/model/gaugeFactory';
import { nodePixelPlatform } from '../../gauges/pixels/nodePixels';
import { setPixelPlatform } from '../../gauges/pixels/pixelPlatform';
import type { BridgeJobResult, Layer } from '../types';
import type { LayerJob, LayerRoad } from './layerRoad';
import type { ResolveLayersOptions } from './layerTypes';
import { layerStem } from './layerPlan';
import { runResolveLayers } from './runLayers';

const files = vi.hoisted(() => ({ map: new Map<string, string>(), unreadable: false }));
const preload = vi.hoisted(() => ({ warning: '' }));

vi.mock('../../app/commands', () => ({
  readTextFile: async (path: string) => {
    if (files.unreadable) throw 'Permission denied (os error 13)';
    const text = files.map.get(path);
    if (text === undefined) throw 'No such file or directory (os error 2)';
    return text;
  },
  saveTextFile: async (path: string, text: string) => void files.map.set(path, text),
  fileExists: async (path: string) => files.map.has(path),
  deleteFile: async (path: string) => void files.map.delete(path),
}));
vi.mock('../../export/driver/preloads', () => ({ preloadForExport: async () => preload.warning }));

const DIR = '/out/Tessaloom-Resolve';
const W = 640;
const H = 360;

function gauges(n: number, hidden: number[] = []): Gauge[] {
  return Array.from({ length: n }, (_, i) => {
    const g = createGauge('staticTitle', 'metric');
    return { ...g, id: `g${i}`, title: `Gauge ${i + 1}`, visible: !hidden.includes(i), layout: { ...g.layout, x: 0.05 + i * 0.15, y: 0.1, z: i } };
  });
}

interface Sent {
  layer: Layer;
  frame: number | undefined;
}

// A road that "renders" a layer by writing its file, and a bridge that
// answers each send; both record what they were asked.
function harness(answer: (n: number, layer: Layer) => BridgeJobResult | Promise<BridgeJobResult> = () => ({ ok: true, message: 'ok', frame: 86400 })) {
  const rendered: string[] = [];
  const sent: Sent[] = [];
  const road: LayerRoad = {
    async render(job: LayerJob) {
      if (useAppStore.getState().exporting.cancel) return false;
      rendered.push(job.layer.path);
      files.map.set(job.layer.path, `frames of ${job.layer.name}`);
      return true;
    },
    close: () => undefined,
    summary: () => 'fake',
  };
  const options = (over: Partial<ResolveLayersOptions> = {}): ResolveLayersOptions => ({
    mode: 'separate', width: W, height: H, fps: 25, format: 'mov', background: '#00ff00', gpu: false, proresFast: false, inSec: 0,
    outSec: 2, layersDir: DIR, target: 'Race day\nMain edit',
    onLayerReady: async (layer, frame) => {
      sent.push({ layer, frame });
      return answer(sent.length, layer);
    },
    ...over,
  });
  const run = (over: Partial<ResolveLayersOptions> = {}) => runResolveLayers(options(over), () => road);
  return { rendered, sent, run };
}

const manifestText = () => [...files.map].find(([p]) => p.includes('/manifest-'))?.[1];
const manifest = () => JSON.parse(manifestText() ?? 'null');
const names = (s: Sent[]) => s.map((x) => x.layer.name);

beforeAll(() => {
  setPixelPlatform(nodePixelPlatform);
});

beforeEach(() => {
  files.map.clear();
  files.unreadable = false;
  preload.warning = '';
  useAppStore.setState({ gauges: gauges(5), sources: [], duration: 10 });
  useAppStore.getState().setExporting({ active: false, cancel: false });
});

describe('a layered send', () => {
  it('with no visible gauge does nothing and writes nothing', async () => {
    useAppStore.setState({ gauges: gauges(2, [0, 1]) });
    const h = harness();
    expect(await h.run()).toEqual({ cancelled: false, totalLayers: 0, sentCount: 0, alreadySent: 0, layers: [] });
    expect(files.map.size).toBe(0);
  });

  it('renders and places every visible gauge in z order, and records both', async () => {
    const list = gauges(4, [1]).map((g, i) => ({ ...g, layout: { ...g.layout, z: 10 - i } }));
    list[3] = { ...list[3], title: '  Lap / split  time ' };
    useAppStore.setState({ gauges: list });
    const h = harness();
    const result = await h.run();
    expect(result).toMatchObject({ cancelled: false, totalLayers: 3, sentCount: 3, alreadySent: 0 });
    expect(names(h.sent)).toEqual(['Lap / split  time', 'Gauge 3', 'Gauge 1']);
    expect(h.rendered[0]).toMatch(/\/[0-9a-f]{16}-01-Lap_split_time\.mov$/);
    expect(h.rendered[1]).toMatch(/-02-Gauge_3\.mov$/);
    expect(h.sent.map((s) => s.frame)).toEqual([undefined, 86400, 86400]);
    const m = manifest();
    expect(m).toMatchObject({ version: 1, mode: 'separate', target: 'Race day\nMain edit', recordFrame: 86400, degraded: false });
    expect(m.layers.map((l: { rendered: boolean; sent: boolean }) => [l.rendered, l.sent])).toEqual([[true, true], [true, true], [true, true]]);
    expect(result.layers).toEqual(h.sent.map((s) => s.layer));
    for (const l of result.layers) expect(l.w * W % 2).toBeCloseTo(0, 6);
  });

  it('a second send to the same timeline places everything again without rendering', async () => {
    await harness().run();
    const again = harness();
    expect(await again.run()).toMatchObject({ sentCount: 5, alreadySent: 0, cancelled: false });
    expect(again.rendered).toEqual([]);
    expect(again.sent).toHaveLength(5);
  });

  it('a send to another timeline renders nothing that exists and places every layer', async () => {
    const first = harness();
    await first.run();
    const other = harness();
    expect(await other.run({ target: 'Race day\nSecond cut' })).toMatchObject({ sentCount: 5, alreadySent: 0 });
    expect(other.rendered).toEqual([]);
    expect(other.sent[0].frame).toBeUndefined();
  });

  it('after a cancel with two of five placed, the next send places the other three at the recorded frame', async () => {
    const first = harness((n) => {
      if (n === 2) useAppStore.getState().setExporting({ cancel: true });
      return { ok: true, message: 'ok', frame: n === 1 ? 5000 : 9999 };
    });
    expect(await first.run()).toMatchObject({ cancelled: true, sentCount: 2 });
    expect(names(first.sent)).toEqual(['Gauge 1', 'Gauge 2']);
    // An unknown timeline counts as the one the manifest names.
    const rest = harness();
    expect(await rest.run({ target: '' })).toMatchObject({ cancelled: false, sentCount: 3, alreadySent: 2 });
    expect(names(rest.sent)).toEqual(['Gauge 3', 'Gauge 4', 'Gauge 5']);
    expect(rest.sent.map((s) => s.frame)).toEqual([5000, 5000, 5000]);
    expect(rest.rendered.length).toBe(5 - first.rendered.length);
  });

  it('a degraded render is drawn again, but layers already placed stay placed', async () => {
    preload.warning = '3 map tiles unavailable — check your connection';
    const first = harness((n) => {
      if (n === 2) useAppStore.getState().setExporting({ cancel: true });
      return { ok: true, message: 'ok', frame: 700 };
    });
    expect(await first.run()).toMatchObject({ cancelled: true, sentCount: 2, warning: preload.warning });
    expect(manifest().degraded).toBe(true);

    preload.warning = '';
    const second = harness();
    expect(await second.run()).toMatchObject({ sentCount: 3, alreadySent: 2 });
    expect(names(second.sent)).toEqual(['Gauge 3', 'Gauge 4', 'Gauge 5']);
    expect(second.rendered.map((p) => p.slice(-11))).toEqual(['Gauge_3.mov', 'Gauge_4.mov', 'Gauge_5.mov']);
    expect(second.sent[0].frame).toBe(700);
    // Two layers still come from the degraded render.
    expect(manifest().degraded).toBe(true);
  });

  it('a complete degraded send, sent again, is rendered again', async () => {
    preload.warning = '1 street name lookup failed — check your connection';
    await harness().run();
    preload.warning = '';
    const again = harness();
    await again.run();
    expect(again.rendered).toHaveLength(5);
    expect(manifest().degraded).toBe(false);
  });

  it('a layer whose file was deleted is rendered and placed again, alone', async () => {
    const first = harness();
    await first.run();
    files.map.delete(first.rendered[1]);
    const again = harness();
    expect(await again.run()).toMatchObject({ sentCount: 1, alreadySent: 4 });
    expect(again.rendered).toEqual([first.rendered[1]]);
    expect(names(again.sent)).toEqual(['Gauge 2']);
  });

  it.each([
    ['truncated', (t: string) => t.slice(0, t.length / 2)],
    ['not an object', () => 'null'],
    ['layers that are not a list', () => '{"layers":5,"target":"Race day\\nMain edit"}'],
    ['hand-edited entries', (t: string) => {
      const m = JSON.parse(t);
      m.layers = [null, 3, { path: 7, rendered: 'yes', sent: 1 }, ...m.layers.slice(3).map((l: object) => ({ ...l, rendered: 'true' }))];
      return JSON.stringify(m);
    }],
  ])('a %s manifest means rendering again, never a crash', async (_, damage) => {
    await harness().run();
    const [path, text] = [...files.map].find(([p]) => p.includes('/manifest-'))!;
    files.map.set(path, damage(text));
    const again = harness();
    expect(await again.run()).toMatchObject({ cancelled: false, sentCount: 5, alreadySent: 0 });
    expect(again.rendered).toHaveLength(5);
  });

  it('an unreadable manifest means rendering again', async () => {
    await harness().run();
    files.unreadable = true;
    const again = harness();
    await again.run();
    expect(again.rendered).toHaveLength(5);
  });

  it.each([
    ['with its message', { ok: false, message: 'No timeline is open. Open a timeline and try again.', frame: null }, 'No timeline is open. Open a timeline and try again.'],
    ['without one', { ok: false, message: '', frame: null }, 'Resolve could not place a layer.'],
  ])('a refused send stops the run %s, keeping what was placed', async (_, refusal, message) => {
    const h = harness((n) => (n === 2 ? refusal : { ok: true, message: 'ok', frame: 1 }));
    expect(await h.run()).toMatchObject({ cancelled: false, sentCount: 1, sendError: message });
    expect(h.sent).toHaveLength(2);
    expect(manifest().layers.map((l: { sent: boolean }) => l.sent)).toEqual([true, false, false, false, false]);
  });

  it('a send that throws becomes the send error', async () => {
    const h = harness(() => {
      throw 'The Tessaloom bridge isn\'t running in Resolve. In Resolve: Workspace -> Scripts -> Tessaloom.';
    });
    expect((await h.run()).sendError).toMatch(/^The Tessaloom bridge isn't running/);
  });

  it('a send still pending at the cancel is recorded when it lands', async () => {
    let land: (r: BridgeJobResult) => void = () => undefined;
    const h = harness((n) => {
      if (n === 1) return { ok: true, message: 'ok', frame: 42 };
      useAppStore.getState().setExporting({ cancel: true });
      return new Promise<BridgeJobResult>((resolve) => {
        land = resolve;
      });
    });
    expect(await h.run()).toMatchObject({ cancelled: true, sentCount: 1 });
    expect(manifest().layers[1].sent).toBe(false);
    land({ ok: true, message: 'ok', frame: 42 });
    await vi.waitFor(() => expect(manifest().layers[1].sent).toBe(true));
    const rest = harness();
    await rest.run();
    expect(names(rest.sent)).toEqual(['Gauge 3', 'Gauge 4', 'Gauge 5']);
  });

  it('refuses to start while an export runs', async () => {
    useAppStore.getState().setExporting({ active: true });
    await expect(harness().run()).rejects.toThrow('An export is already running');
  });

  it('single mode sends one full-frame layer named for the overlay', async () => {
    const h = harness();
    expect(await h.run({ mode: 'single' })).toMatchObject({ totalLayers: 1, sentCount: 1 });
    expect(h.sent[0].layer).toMatchObject({ name: 'Tessaloom Overlay', x: 0, y: 0, w: 1, h: 1 });
    expect(h.rendered[0]).toMatch(/\/[0-9a-f]{16}-overlay\.mov$/);
  });
});

describe('layer stems', () => {
  it.each([
    [3, 'Lap / split  time', '03-Lap_split_time'],
    [1, 'Speed', '01-Speed'],
    [12, 'Höhe über NN', '12-H_he_ber_NN'],
    [2, 'a.b_c-d', '02-a.b_c-d'],
    [4, 'x'.repeat(50), `04-${'x'.repeat(40)}`],
    [100, 'Power', '100-Power'],
  ])('layer %i named %j gets the stem %j', (position, name, stem) => {
    expect(layerStem(position, name)).toBe(stem);
  });
});
