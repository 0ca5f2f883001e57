import { describe, expect, it } from 'vitest';
import type { Channel, Clip, Gauge } from '../../app/store';
import { patchClips } from './applyPatch';
import { bezierFromPointer, curveView, keyClusterWindow } from './curveView';
import {
  type ChannelPatch, animationSummary, detectIntro, detectLoop, detectOutro, enterPreset, exitPreset, loopPreset, transitionDuration,
} from './presets';

const clip = (length: number, channels: Record<string, Channel> = {}): Clip => ({ id: 'c', start: 10, end: 10 + length, channels });

function apply(c: Clip, patch: ChannelPatch): Clip {
  const channels = { ...c.channels };
  for (const [k, v] of Object.entries(patch)) {
    if (v === null) delete channels[k];
    else channels[k] = v;
  }
  return { ...c, channels };
}
const times = (c: Clip, key: string) => c.channels[key].keys.map((k) => +k.t.toFixed(4));

describe('transitions', () => {
  it.each([[4, 1.5], [1, 0.4], [0.1, 0.05]])('a %s-s clip has %s-s transitions', (length, d) => {
    expect(transitionDuration(length)).toBeCloseTo(d);
  });

  it('reads back every intro and outro it writes', () => {
    for (const [kind, dir] of [['fade'], ['pop'], ['slide', 'left'], ['slide', 'right'], ['slide', 'top'], ['slide', 'bottom']] as const) {
      const c = apply(clip(4), enterPreset(clip(4), kind, dir));
      expect(detectIntro(c)).toEqual(dir ? { kind, dir } : { kind });
    }
    for (const [kind, dir] of [['fade'], ['slide', 'left'], ['slide', 'bottom']] as const) {
      const c = apply(clip(4), exitPreset(clip(4), kind, dir));
      expect(detectOutro(c)).toEqual(dir ? { kind, dir } : { kind });
    }
  });

  it('"Off" removes the first transition keys only, keeping the outro and other channels', () => {
    const blur: Channel = { kind: 'scalar', enabled: true, keys: [{ id: 'b', t: 0.5, v: 3, ease: 'linear' }] };
    let c = clip(4, { blur });
    c = apply(c, enterPreset(c, 'slide', 'left'));
    c = apply(c, exitPreset(c, 'fade'));
    c = apply(c, enterPreset(c, 'none'));
    expect(detectIntro(c).kind).toBe('none');
    expect(times(c, 'opacity')).toEqual([2.5, 4]);
    expect(c.channels.posX).toBeUndefined();
    expect(c.channels.blur).toBe(blur);
    expect(animationSummary(c)).toBe('Fade out');
  });

  it('keeps a switched-off preset channel off when presets rewrite it', () => {
    let c = clip(4, { opacity: { kind: 'scalar', enabled: false, keys: [] } });
    c = apply(c, enterPreset(c, 'fade'));
    expect(c.channels.opacity.enabled).toBe(false);
  });
});

describe('loops', () => {
  it('pulse on a 20-s clip with intro and outro writes 8 cycles of 1.5 s from 1.5 s to 13.5 s', () => {
    let c = clip(20);
    c = apply(c, enterPreset(c, 'fade'));
    c = apply(c, exitPreset(c, 'fade'));
    c = apply(c, loopPreset(c, 'pulse'));
    const t = times(c, 'opacity');
    const loop = Array.from({ length: 17 }, (_, i) => 1.5 + i * 0.75);
    expect(t).toEqual([0, ...loop, 18.5, 20]);
    expect(c.channels.opacity.keys.filter((k) => k.v === 0.4)).toHaveLength(8);
    expect(animationSummary(c)).toBe('Fade in · Fade out · Pulse');
    const off = apply(c, loopPreset(c, 'none'));
    expect(times(off, 'opacity')).toEqual([0, 1.5, 18.5, 20]);
  });

  it('spin on a 4-s clip turns 960° linearly; "Off" removes the rotation channel', () => {
    let c = apply(clip(4), loopPreset(clip(4), 'spin'));
    expect(c.channels.rotation.keys.map((k) => [k.t, k.v, k.ease])).toEqual([[0, 0, 'linear'], [4, 960, 'linear']]);
    expect(detectLoop(c)).toBe('spin');
    c = apply(c, loopPreset(c, 'none'));
    expect(c.channels.rotation).toBeUndefined();
  });

  it('throb without intro or outro spans the whole clip', () => {
    const c = apply(clip(3), loopPreset(clip(3), 'throb'));
    expect(times(c, 'scaleX')).toEqual([0, 0.75, 1.5, 2.25, 3]);
    expect(detectLoop(c)).toBe('throb');
  });

  it('summarises channels without presets by their count', () => {
    const one: Channel = { kind: 'scalar', enabled: true, keys: [] };
    expect([animationSummary(clip(2)), animationSummary(clip(2, { blur: one })), animationSummary(clip(2, { blur: one, hue: one }))])
      .toEqual(['', '1 channel', '2 channels']);
  });
});

describe('patching many clips', () => {
  it('is one new gauge list, or null when no clip changed', () => {
    const gauges = [{ id: 'g', timeline: { enabled: true, clips: [clip(4), { ...clip(4), id: 'd' }] } }] as unknown as Gauge[];
    expect(patchClips(gauges, ['c'], () => ({}))).toBeNull();
    const next = patchClips(gauges, ['c', 'd'], (c) => enterPreset(c, 'fade'))!;
    expect(next[0].timeline!.clips.map(animationSummary)).toEqual(['Fade in', 'Fade in']);
    expect(gauges[0].timeline!.clips[0].channels).toEqual({});
  });
});

describe('curve geometry', () => {
  it.each([
    ['zooms onto the early cluster', [0.1, 0.2, 9], 10, 0, [0, 0.45]],
    ['takes the cluster nearest the focus', [0.1, 0.2, 8.5, 9], 10, 10, [8.25, 9.25]],
    ['has no window for a lone key', [5], 10, 5, null],
    ['has no window covering most of the clip', [0.5, 1.5, 2.5, 3.5, 4.5], 5, 0, null],
  ])('%s', (_, keys, F, focus, expected) => {
    const w = keyClusterWindow(keys, F, focus);
    if (expected === null) expect(w).toBeNull();
    else expect(w!.map((x) => +x.toFixed(4))).toEqual(expected);
  });

  it('widens the value range to the keys and clamps handle drags', () => {
    const v = curveView({ min: 0, max: 1 }, [{ id: 'a', t: 0, v: -2, ease: 'linear' }], 4, 100, 50);
    expect([v.min, v.max]).toEqual([-2, 1]);
    expect(curveView({ min: 1, max: 1 }, [], 4, 100, 50).max).toBe(2);
    expect(bezierFromPointer({ x: 500, y: -100 }, { x: 0, y: 40 }, { x: 100, y: 10 }, 50)).toEqual([1, 1.3333333333333333]);
    expect(bezierFromPointer({ x: 50, y: 20 }, { x: 0, y: 40 }, { x: 100, y: 40 }, 50)).toEqual([0.5, 0]);
  });
});
