import { describe, expect, it } from 'vitest';
import type { Clip } from '../../app/store/projectModel';
import { ANIMATION_CHANNEL_GROUPS, animationChannel, wiggleNoise, wigglePhase, wiggleSeed } from './effects';
import type { EffectContext } from './effects';
import { envFor } from './testing';
import { identityTransform } from './transform';

const effect = (id: string) => ANIMATION_CHANNEL_GROUPS.find((e) => e.id === id)!;

function context(scalars: Record<string, number>, colors: Record<string, string> = {}, localTime = 0, clip?: Clip): EffectContext {
  return {
    ctx: null as never,
    gauge: { id: 'g_1' } as never,
    env: { ...envFor(1920, 1080), px: 2 },
    geom: { x: 0, y: 0, w: 10, h: 10, cx: 5, cy: 5 },
    time: 3,
    localTime,
    clip: clip ?? ({ id: 'c', start: 0, end: 10, channels: {} } as Clip),
    value: (k) => scalars[k],
    color: (k) => colors[k],
  };
}

describe('effects', () => {
  it('lists the effects and their 21 channels in order', () => {
    expect(ANIMATION_CHANNEL_GROUPS.map((e) => e.id)).toEqual(['opacity', 'transform', 'rotation', 'tint', 'blur', 'dropShadow', 'colorAdjust', 'wiggle']);
    expect(ANIMATION_CHANNEL_GROUPS.flatMap((e) => e.channels).length).toBe(21);
    expect(animationChannel('shadowOpacity')!.format(1.4)).toBe('100%');
    expect(animationChannel('scaleX')!.format(1.5)).toBe('1.50×');
    expect(animationChannel('tint')).toMatchObject({ kind: 'color', min: 0, max: 1, identity: 0, default: 0, defaultColor: '#f2660f' });
  });

  it('writes filter texts', () => {
    expect(effect('blur').filter!(context({ blur: 3 }))).toBe('blur(6.00px)');
    expect(effect('colorAdjust').filter!(context({ brightness: 1.5, contrast: 1, saturation: -2, hueRotate: 30 })))
      .toBe('brightness(1.500) saturate(0.000) hue-rotate(30.00deg)');
  });

  it('writes the shadow colour with the opacity in its alpha', () => {
    expect(effect('dropShadow').shadow!(context({ shadowOpacity: 0.5, shadowX: 1, shadowY: 2, shadowBlur: 3 }, { shadowColor: '#ff0000' })))
      .toEqual({ dx: 2, dy: 4, blur: 6, color: 'rgba(255, 0, 0, 0.5)' });
    expect(effect('dropShadow').shadow!(context({ shadowOpacity: 1 }))!.color).toBe('rgb(0, 0, 0)');
    expect(effect('dropShadow').shadow!(context({ shadowOpacity: 0 }))).toBeNull();
  });

  it('wiggles without a jump where a keyframed frequency changes', () => {
    const keys = [{ id: 'a', t: 1, v: 1, ease: 'easeIn' }, { id: 'b', t: 2, v: 4, ease: 'linear' }];
    expect(wigglePhase(keys, 0.5)).toBeCloseTo(0.5, 9);
    expect(wigglePhase(keys, 2)).toBeCloseTo(1 + 2.5, 9);
    expect(wigglePhase(keys, 3)).toBeCloseTo(3.5 + 4, 9);
    const clip = { id: 'c', start: 0, end: 10, channels: { wiggleFreq: { kind: 'scalar', enabled: true, keys } } } as Clip;
    const at = (t: number) => {
      const tr = identityTransform();
      effect('wiggle').transform!(context({ wiggleAmp: 10, wiggleFreq: t < 2 ? 1 + 3 * (t - 1) : 4 }, {}, t, clip), tr);
      return tr.dx;
    };
    expect(Math.abs(at(2 + 1e-6) - at(2 - 1e-6))).toBeLessThan(1e-3);
    expect(wiggleSeed('g_1')).toBe(((): number => {
      let h = 2166136261;
      for (const c of 'g_1') h = Math.imul(h ^ c.charCodeAt(0), 16777619) >>> 0;
      return h % 1000;
    })());
    expect(wiggleNoise(NaN)).toBe(0);
  });
});
