import { describe, expect, it, vi } from 'vitest';
import type { Fill, Gauge } from '../../app/store/projectModel';
import { DRAWER_COLOR } from '../model/gaugeFactory';
import { isCssColor, normalizeFill } from './fills';
import { normalizeConfigItem } from './customGauge';
import { type ImportMode, importGauge } from './importGauge';
import { normalizeResponse, parseFrame, parseTimeline } from './timelineFrame';
import { fileGauge } from './testGauges';

function imported(patch: Record<string, unknown>, mode: ImportMode = 'strict', stats?: { droppedImages: number }): Gauge {
  const read = importGauge(fileGauge(patch), { mode, stats });
  if (!read.ok) throw new Error(read.error);
  return read.value;
}

const errorOf = (raw: unknown, mode: ImportMode = 'strict') => {
  const read = importGauge(raw, { mode });
  return read.ok ? '<ok>' : read.error;
};

const nest = (levels: number): unknown => {
  let v: unknown = 1;
  for (let i = 0; i < levels; i += 1) v = [v];
  return v;
};

describe('importGauge', () => {
  it('refuses what cannot become a gauge', () => {
    const cases: Array<[unknown, string]> = [
      [null, 'gauge is not an object'],
      [[fileGauge()], 'gauge is not an object'],
      [fileGauge({ extra: nest(64) }), '<ok>'],
      [fileGauge({ extra: nest(65) }), 'gauge is nested too deeply'],
      [fileGauge({ variant: 'constructor' }), 'unknown gauge variant "constructor"'],
      [fileGauge({ variant: 'toString' }), 'unknown gauge variant "toString"'],
      [fileGauge({ variant: 7 }), 'unknown gauge variant "7"'],
      [fileGauge({ value: { field: 'toString' } }), 'unknown data field "toString"'],
      [fileGauge({ value: { field: '__proto__' } }), 'unknown data field "__proto__"'],
      [fileGauge({ value: 3 }), 'unknown data field "undefined"'],
      [fileGauge({ variant: 'custom' }), 'custom gauge has no definition'],
    ];
    for (const [raw, expected] of cases) expect(errorOf(raw), JSON.stringify(raw).slice(0, 80)).toBe(expected);
  });

  it('never lets prototype keys through and makes texts well-formed', () => {
    const text = '{"__proto__":{"polluted":1},"constructor":{"x":1},"style":{"__proto__":{"opacity":0.2},"value":{"prototype":1}},'
      + `"value":{"field":"speed","__proto__":{"decimals":5}},"variant":"mini","title":"a\\ud800b\\udc00","kind":"speedometer"}`;
    const read = importGauge(JSON.parse(text), { mode: 'strict' });
    expect(read.ok).toBe(true);
    if (!read.ok) return;
    const g = read.value;
    expect(Object.getPrototypeOf(g)).toBe(Object.prototype);
    expect(Object.getPrototypeOf(g.style)).toBe(Object.prototype);
    expect(Object.getPrototypeOf(g.value)).toBe(Object.prototype);
    expect(Object.keys(g)).not.toContain('constructor');
    expect(Object.keys(g.style.value)).not.toContain('prototype');
    expect(g.style.opacity).toBe(1);
    expect(g.value.decimals).toBe(0);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(g.title).toBe('a\uFFFDb\uFFFD');
  });

  it('reads whole numbers from numbers and numeric text', () => {
    const cases: Array<[unknown, number, number]> = [
      ['3', 3, 3], [9.7, 8, 9], ['x', 0, 0], [-2, 0, 0], [undefined, 0, 0], [500, 8, 200], ['12', 8, 12], [' 4 ', 4, 4],
    ];
    for (const [given, decimals, smoothing] of cases) {
      const g = imported({ value: { field: 'speed', decimals: given, smoothing: given } });
      expect([g.value.decimals, g.value.smoothing], String(given)).toEqual([decimals, smoothing]);
    }
  });

  it('pulls a gauge into the frame in strict mode only', () => {
    const layout = { x: 5, y: -3, w: 0.2, h: 0.001, z: 'top', locked: 'yes' };
    expect(imported({ layout }).layout).toEqual({ x: 0.9, y: -0.01, w: 0.2, h: 0.02, z: 0, locked: false });
    expect(imported({ layout }, 'lenient').layout).toEqual({ x: 5, y: -3, w: 0.2, h: 0.02, z: 0, locked: false });
    expect(imported({ layout: null }).layout).toEqual({ x: 0.4, y: 0.4, w: 0.16, h: 0.12, z: 0, locked: false });
  });

  it('keeps embedded images, capped in strict mode', () => {
    const big = `data:image/png;base64,${'A'.repeat(4_000_000)}`;
    const cases: Array<[string, ImportMode, boolean, number]> = [
      [big, 'strict', false, 1],
      [big, 'lenient', true, 0],
      ['data:image/png;base64,AA', 'strict', true, 0],
      ['/home/u/logo.png', 'strict', false, 0],
      ['https://example.com/a.png', 'lenient', false, 0],
    ];
    for (const [ref, mode, kept, counted] of cases) {
      const stats = { droppedImages: 0 };
      const g = imported({ imageRef: ref, style: { icon: { source: 'custom', imageRef: ref } } }, mode, stats);
      expect([g.imageRef === ref, g.style.icon.imageRef === ref, g.style.icon.source, stats.droppedImages], `${ref.slice(0, 30)} ${mode}`)
        .toEqual([kept, kept, kept ? 'custom' : 'builtin', counted * 2]);
    }
  });

  it('limits every style member to its range', () => {
    const g = imported({
      style: {
        opacity: 5, cornerRadius: -1, rotationDeg: 'x', mapShape: 'circle',
        value: { size: 100, weight: 0, letterSpacing: 9, outline: { width: 100, color: '#000' }, shadow: { blur: 1e6, dx: -999, dy: 'a' } },
        label: { size: -1, shadow: 'none', outline: 3 },
        unit: { size: 'big', offsetX: 9, offsetY: -9 },
        icon: { size: 99 },
        bar: { thickness: 2, cornerRadius: -2, markerSize: 10, border: { width: 999 }, fill: { type: 'solid' }, track: { type: 'solid', color: 'red' } },
        path: { width: 1e9, markerColor: 5 },
        border: { width: -5, color: '#fff' },
        ticks: { count: 1000.7, length: 3 },
        zoneColors: [{ from: 0, to: 1, color: 'red' }, { from: 0, to: 'x', color: 'red' }, 'zone'],
        zoneStyle: { gap: 0.1 },
        background: 'nope',
      },
    });
    const s = g.style;
    expect([s.opacity, s.cornerRadius, s.rotationDeg, s.mapShape]).toEqual([1, 0, 0, 'circle']);
    expect([s.value.size, s.value.weight, s.value.letterSpacing, s.value.outline, s.value.shadow])
      .toEqual([8, 1, 4, { width: 64, color: '#000' }, { blur: 256, dx: -256, dy: 0 }]);
    expect([s.label.size, s.label.shadow, s.label.outline, s.label.letterSpacing]).toEqual([0, undefined, undefined, 0.06]);
    expect([s.unit.size, s.unit.offsetX, s.unit.offsetY, s.icon.size]).toEqual([0.45, 4, -4, 8]);
    expect([s.bar.thickness, s.bar.cornerRadius, s.bar.markerSize, s.bar.border]).toEqual([1, 0, 4, { width: 256 }]);
    expect([s.bar.fill, s.bar.track]).toEqual([{ type: 'solid', color: '#ff7e33' }, { type: 'solid', color: 'red' }]);
    expect([s.path.width, s.path.markerColor, s.border]).toEqual([256, undefined, { width: 0, color: '#fff' }]);
    expect(s.ticks).toEqual({ count: 360, length: 1, thickness: 0.5, color: '#ffffff' });
    expect(s.zoneColors).toEqual([{ from: 0, to: 1, color: 'red' }]);
    expect(s.zoneStyle?.gap).toBe(0.1);
    expect(s.zoneStyle?.showPointer).toBe(true);
    expect(s.background).toEqual({ type: 'solid', color: DRAWER_COLOR });
    expect(imported({ style: { background: null } }).style.background).toBeNull();
    expect(imported({ style: {} }).style.background).toBeNull();
  });

  it('keeps only accepted value members', () => {
    const g = imported({
      title: 5, showTitle: 'no',
      value: { field: 'speed', unit: 'mph', min: 'x', max: 80, summaryMode: 'cubic', mapStyle: 'constructor', gradientField: 'ele', animation: { type: 'bounce', responseSec: 'x', motion: 1 } },
    });
    expect([g.title, g.showTitle, g.visible]).toEqual(['speedometer', true, true]);
    expect(g.value).toEqual({
      field: 'speed', unit: 'mph', decimals: 0, smoothing: 0, max: 80, summaryMode: 'static', gradientField: 'ele',
      animation: { type: 'smooth', responseSec: 0.35, springFreq: 2, springDamping: 0.5, motion: false, motionBlur: 0.5 },
    });
    expect(imported({ value: { field: 'speed', animation: 'fast' } }).value.animation).toBeUndefined();
  });
});

describe('the parts of a gauge', () => {
  it('normalizeFill keeps sound fills and falls back otherwise', () => {
    const fallback: Fill = { type: 'solid', color: '#123456' };
    const stops = Array.from({ length: 40 }, (_, i) => ({ offset: i / 10, color: '#fff' }));
    const cases: Array<[unknown, Fill]> = [
      [{ type: 'solid', color: 'red', extra: 1 }, { type: 'solid', color: 'red' }],
      [{ type: 'solid' }, fallback],
      [{ type: 'gradient', gradient: { stops: [] } }, fallback],
      [{ type: 'gradient', gradient: { stops: [{ offset: 'x', color: 'red' }] } }, fallback],
      [{ type: 'pattern' }, fallback],
      ['red', fallback],
      [{ type: 'gradient', gradient: { kind: 'radial', angle: 'a', stops: [{ offset: -1, color: 'red' }, { offset: 2, color: 'blue' }, { color: 'x' }] } },
        { type: 'gradient', gradient: { kind: 'radial', angle: 0, stops: [{ offset: 0, color: 'red' }, { offset: 1, color: 'blue' }] } }],
    ];
    for (const [fill, expected] of cases) expect(normalizeFill(fill, fallback), JSON.stringify(fill)).toEqual(expected);
    const many = normalizeFill({ type: 'gradient', gradient: { angle: 45, stops } }, fallback);
    expect(many.type === 'gradient' && [many.gradient.kind, many.gradient.angle, many.gradient.stops.length]).toEqual(['linear', 45, 32]);
  });

  it('asks the page which colours it accepts where it can', () => {
    expect(isCssColor('anything')).toBe(true);
    expect(isCssColor(3)).toBe(false);
    vi.stubGlobal('CSS', { supports: (property: string, value: string) => property === 'color' && value === 'red' });
    try {
      expect([isCssColor('red'), isCssColor('bluish')]).toEqual([true, false]);
      expect(normalizeConfigItem({ type: 'color', key: 'c', label: 'C', default: 'bluish' }).default).toBe('#ffffff');
      const fill = normalizeFill({ type: 'gradient', gradient: { stops: [{ offset: 0, color: 'bluish' }, { offset: 1, color: 'red' }] } }, { type: 'solid', color: '#000' });
      expect(fill).toEqual({ type: 'gradient', gradient: { kind: 'linear', angle: 0, stops: [{ offset: 1, color: 'red' }] } });
      expect(imported({ style: { path: { markerColor: 'bluish' } } }).style.path.markerColor).toBeUndefined();
      expect(imported({ style: { path: { markerColor: 'red' } } }).style.path.markerColor).toBe('red');
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('parseFrame and normalizeResponse take only finite, accepted values', () => {
    const frames: Array<[unknown, unknown]> = [
      [{ width: 1920, height: 1080, duration: 30, unitSystem: 'imperial' }, { width: 1920, height: 1080, duration: 30, unitSystem: 'imperial' }],
      [{ width: 1920, height: 1080, duration: 'x', unitSystem: 'si' }, { width: 1920, height: 1080, duration: 0 }],
      [{ width: 0, height: 1080 }, undefined],
      [{ width: '1920', height: 1080 }, undefined],
      [[1920, 1080], undefined],
    ];
    for (const [frame, expected] of frames) expect(parseFrame(frame), JSON.stringify(frame)).toEqual(expected);
    expect(normalizeResponse({ type: 'spring', springFreq: 4, motion: true, motionBlur: Infinity, note: 'kept' })).toEqual({
      type: 'spring', responseSec: 0.35, springFreq: 4, springDamping: 0.5, motion: true, motionBlur: 0.5, note: 'kept',
    });
  });

  it('parseTimeline keeps sound clips and keys under new identifiers', () => {
    const raw = {
      enabled: 'yes',
      clips: [
        { id: 'c1', start: 0, end: 0, channels: {} },
        { id: 'c2', start: 1, end: 3, label: 'intro', channels: {
          opacity: { kind: 'scalar', keys: [{ id: 'k1', t: 0, v: 0, ease: 'bounce' }, { t: 1, v: 'x' }, { t: 2, v: 1, ease: 'bezier', bezier: [0, 0, 1, 1] }] },
          tint: { kind: 'color', enabled: false, keys: [{ t: 0 }, { t: 1, color: '#f00', bezier: [1, 2, 3] }] },
          broken: { kind: 'scalar', keys: 'none' },
        } },
        'clip',
      ],
    };
    const t = parseTimeline(raw);
    expect(t?.enabled).toBe(true);
    expect(t?.clips).toHaveLength(1);
    const clip = t!.clips[0];
    expect(clip.id).toMatch(/^clip_.{8}$/);
    expect([clip.start, clip.end, clip.label]).toEqual([1, 3, 'intro']);
    expect(Object.keys(clip.channels)).toEqual(['opacity', 'tint']);
    expect(clip.channels.opacity.keys.map((k) => [k.t, k.ease, k.bezier])).toEqual([[0, 'linear', undefined], [2, 'bezier', [0, 0, 1, 1]]]);
    expect(clip.channels.opacity.keys.every((k) => /^kf_.{8}$/.test(k.id))).toBe(true);
    expect(clip.channels.tint).toMatchObject({ kind: 'color', enabled: false, keys: [{ t: 1, color: '#f00', ease: 'linear' }] });
    expect(clip.channels.tint.keys[0].bezier).toBeUndefined();
    expect(parseTimeline({ enabled: false, clips: [] })).toEqual({ enabled: false, clips: [] });
    expect(parseTimeline({ clips: 'x' })).toBeUndefined();
  });
});
