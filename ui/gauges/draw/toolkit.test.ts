import { createCanvas } from '@napi-rs/canvas';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { Gauge } from '../../app/store/projectModel';
import { createGauge } from '../model/gaugeFactory';
import { nodePixelPlatform } from '../pixels/nodePixels';
import { registerAppFonts } from '../pixels/nodeFonts';
import { setPixelPlatform } from '../pixels/pixelPlatform';
import { colorRamp, contrastText, parseColor, resolveColor, shade, withAlpha } from './colors';
import type { Ctx2D } from './context';
import { fontString, graphemes, textDirection } from './fonts';
import { rollingDigits } from './rollingDigits';
import { setPixelScale } from './scale';
import { ellipsize, fitTextSize, textWidth } from './text';
import { digitMetricsFor, drawValueWithUnit, signPrefix, unitLayout } from './valueText';

beforeAll(() => {
  setPixelPlatform(nodePixelPlatform);
  registerAppFonts();
});

const context = () => createCanvas(400, 200).getContext('2d') as unknown as Ctx2D;
const inter = { family: 'Inter Variable', weight: 650, color: '#ffffff' };

describe('colours', () => {
  it.each([
    ['#f00', [255, 0, 0, 1]],
    ['ff000080', [255, 0, 0, 128 / 255]],
    [' #0a0b0c ', [10, 11, 12, 1]],
    ['rgba(1, 2, 3, 0.25)', [1, 2, 3, 0.25]],
    ['rgb(300,0,0)', [255, 0, 0, 1]],
    ['#ff0000zz', null],
    ['steelblue', null],
  ])('parseColor(%s)', (text, expected) => {
    expect(parseColor(text)).toEqual(expected);
  });

  it.each([
    ['#ff0000', 0.5, 'rgba(255, 0, 0, 0.5)'],
    ['rgba(0,0,0,0.5)', 0.5, 'rgba(0, 0, 0, 0.25)'],
    // Colours only the canvas reads are resolved through it.
    ['steelblue', 0.5, 'rgba(70, 130, 180, 0.5)'],
    ['hsl(120, 100%, 50%)', 1, 'rgba(0, 255, 0, 1)'],
    ['rgb(0 0 255)', 0.2, 'rgba(0, 0, 255, 0.2)'],
    ['not a colour', 0.5, 'not a colour'],
  ])('withAlpha(%s, %s)', (color, a, expected) => {
    expect(withAlpha(color, a)).toBe(expected);
  });

  it('shades toward white and black, through the canvas for names', () => {
    expect(shade('#000000', 0.5)).toBe('rgba(128, 128, 128, 1)');
    expect(shade('#c86432', -0.5)).toBe('rgba(100, 50, 25, 1)');
    expect(shade('white', -0.5)).toBe('rgba(128, 128, 128, 1)');
    expect(shade('nonsense', 0.3)).toBe('nonsense');
  });

  it('picks a readable text colour and resolves anything to a colour', () => {
    expect(contrastText('#ffe066')).toBe('#0b0d10');
    expect(contrastText('#3b82c4')).toBe('#ffffff');
    expect(contrastText('???')).toBe('#0b0d10');
    expect(resolveColor('red')).toEqual([255, 0, 0, 1]);
    expect(resolveColor('???')).toEqual([0, 0, 0, 1]);
  });

  it('ramps between colours', () => {
    expect(colorRamp(0.5, ['#000000', '#ffffff'])).toBe('rgba(128,128,128,1)');
    expect(colorRamp(2, ['#000000', 'rgba(255,0,0,0.5)'])).toBe('rgba(255,0,0,0.5)');
    expect(colorRamp(0.3, ['#123456'])).toBe('#123456');
  });
});

describe('text', () => {
  it.each([
    [{ family: 'Inter Variable', weight: 650 }, 20, '650 20px "Inter Variable", "Inter Variable", sans-serif'],
    [{ family: 'My "Odd" \\ Font', weight: 400, italic: true }, 12.5, 'italic 400 12.5px "My \\"Odd\\" \\\\ Font", "Inter Variable", sans-serif'],
    [{ family: 'Inter Variable', weight: 700 }, 0.2, '700 1px "Inter Variable", "Inter Variable", sans-serif'],
  ])('fontString %#', (font, px, expected) => {
    expect(fontString({ color: '#fff', ...font }, px)).toBe(expected);
  });

  it('reads direction from the first letter and splits graphemes', () => {
    expect(textDirection('12 שלום')).toBe('rtl');
    expect(textDirection('— مرحبا')).toBe('rtl');
    expect(textDirection('Ride שלום')).toBe('ltr');
    expect(graphemes('a👨‍👩‍👧é')).toEqual(['a', '👨‍👩‍👧', 'é']);
  });

  it('gives values of one shape one fitted size', () => {
    const ctx = context();
    const a = fitTextSize(ctx, '123.4', inter, 80, 120);
    const b = fitTextSize(ctx, '987.6', inter, 80, 120);
    const c = fitTextSize(ctx, '1,234.5', inter, 80, 120);
    expect(a).toBe(b);
    expect(a).toBeLessThan(80);
    expect(c).toBeLessThanOrEqual(a);
    expect(textWidth(ctx, '000.0', inter, a)).toBeLessThanOrEqual(120);
    expect(fitTextSize(ctx, 'WWWWWWWWWWWWWWWW', inter, 80, 1)).toBeLessThanOrEqual(6);
  });

  it('ellipsizes whole graphemes and keys its cache by size', () => {
    const ctx = context();
    const text = 'Ride 👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧 done';
    const wide = textWidth(ctx, text, inter, 20);
    for (let w = 10; w < wide; w += 7) {
      const cut = ellipsize(ctx, text, inter, 20, w);
      expect(cut.endsWith('…')).toBe(true);
      expect(graphemes(text).join('').startsWith(cut.slice(0, -1))).toBe(true);
      expect(cut.slice(0, -1)).toBe(graphemes(cut.slice(0, -1)).join(''));
      expect(/[\u200d]$/.test(cut.slice(0, -1))).toBe(false);
    }
    const small = ellipsize(ctx, 'A long gauge title', inter, 10, 80);
    const large = ellipsize(ctx, 'A long gauge title', inter, 30, 80);
    expect(large.length).toBeLessThan(small.length);
    expect(ellipsize(ctx, 'WWW', inter, 40, 2)).toBe('…');
  });

  it('keys digit metrics by size', () => {
    const ctx = context();
    const small = digitMetricsFor(ctx, inter, 10);
    const large = digitMetricsFor(ctx, inter, 40);
    expect(large.zero).toBeCloseTo(small.zero * 4, 0);
  });
});

describe('rolling digits', () => {
  it('settles on the rounded value without motion', () => {
    expect(rollingDigits(19.96, 1, 0).map((d) => [d.digit, d.c])).toEqual([[2, 0], [0, 0], [0, 0]]);
  });

  it('rolls tenths and units together at 19.95 and the tens at the end of their cycle', () => {
    const [tens, units, tenths] = rollingDigits(19.95, 1, 1);
    expect([tens.place, tens.digit, tens.next]).toEqual([1, 1, 2]);
    expect(tens.c).toBeCloseTo(0.95, 6);
    expect([units.digit, units.next]).toEqual([9, 0]);
    expect(units.c).toBeCloseTo(0.5, 6);
    expect([tenths.place, tenths.digit, tenths.next]).toEqual([-1, 9, 0]);
    expect(tenths.c).toBeCloseTo(0.5, 6);
    expect(tenths.rate).toBeCloseTo(1, 6);
  });
});

describe('value with unit', () => {
  function placed(gauge: Gauge, unit: string) {
    const ctx = context();
    const calls: Array<{ text: string; x: number; y: number }> = [];
    const fill = ctx.fillText.bind(ctx);
    vi.spyOn(ctx, 'fillText').mockImplementation((text: string, x: number, y: number) => {
      calls.push({ text, x, y });
      fill(text, x, y);
    });
    drawValueWithUnit(ctx, gauge, '20', unit, 10, 100, 100, 'left', null);
    return { calls, ctx };
  }

  it.each([
    ['°C', 0.03, 'top'],
    ['km/h', 0.2, 'centre'],
  ])('places %s with a gap of %s of the value size, %s-aligned', (unit, gap, where) => {
    setPixelScale(1);
    const gauge = createGauge('temperature', 'metric');
    const { calls, ctx } = placed(gauge, unit);
    const layout = unitLayout(gauge, unit, 100);
    expect(layout.gap).toBeCloseTo(100 * gap, 6);
    const unitCall = calls.find((c) => c.text === unit)!;
    const valueEnd = 10 + 2 * (digitMetricsFor(ctx, gauge.style.value, 100).zero + 0);
    expect(unitCall.x).toBeCloseTo(valueEnd + layout.gap, 3);
    const expectedY = where === 'top' ? 100 - 36 + layout.px * 0.36 : 100;
    expect(unitCall.y).toBeCloseTo(expectedY, 6);
  });

  it.each([
    [5, '5.0', '+'],
    [0.04, '0.0', ''],
    [0.06, '0.1', '+'],
    [-3, '-3.0', ''],
    [null, '--', ''],
  ])('signPrefix(%s, %s)', (base, text, sign) => {
    expect(signPrefix(createGauge('slope', 'metric'), text, base)).toBe(sign);
  });

  it('signs temperatures in °F by the base value', () => {
    const gauge = createGauge('temperature', 'imperial');
    expect(signPrefix(gauge, '30', -1)).toBe('');
    expect(signPrefix(gauge, '34', 1)).toBe('+');
  });
});
