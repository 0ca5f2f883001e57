import { describe, expect, it } from 'vitest';
import type { Gauge } from '../../app/store/projectModel';
import { MAX_PRESET_FILE_CHARS } from './presetLimits';
import { gaugePresetJson, overlayProfileFile, parsePresetFile } from './presetFile';
import { fileGauge, packText, presetText } from './testGauges';

const errorOf = (text: string) => {
  const read = parsePresetFile(text);
  return read.ok ? `<ok ${read.kind} ${read.gauges.length}>` : read.error;
};

describe('parsePresetFile', () => {
  it('reads a file of exactly the largest size and refuses one character more', () => {
    const base = presetText(fileGauge());
    const exact = base + ' '.repeat(MAX_PRESET_FILE_CHARS - base.length);
    expect(errorOf(exact)).toBe('<ok gaugePreset 1>');
    expect(errorOf(exact + ' ')).toBe('File is 8.0 MB (max 8 MB).');
    expect(errorOf(' '.repeat(12 * 1_048_576 + 100_000))).toBe('File is 12.1 MB (max 8 MB).');
  });

  it('gives each refused shape its message', () => {
    const gauge = fileGauge();
    const many = Array.from({ length: 201 }, () => gauge);
    const cases: Array<[string, string]> = [
      ['{"a":', 'Not valid JSON.'],
      ['', 'Not valid JSON.'],
      ['null', 'Empty file.'],
      ['42', 'Empty file.'],
      ['"gauge"', 'Empty file.'],
      ['[]', 'Not a gauge preset, pack, or overlay profile.'],
      ['{"kind":"gaugePreset"}', 'Not a gauge preset, pack, or overlay profile.'],
      ['{"schemaVersion":"1","kind":"gaugePreset"}', 'Not a gauge preset, pack, or overlay profile.'],
      ['{"schemaVersion":2,"kind":"gaugePreset"}', 'Unsupported preset version (2). Update the app.'],
      ['{"schemaVersion":1,"kind":"look"}', 'Not a gauge preset, pack, or overlay profile.'],
      ['{"schemaVersion":1,"kind":"toString"}', 'Not a gauge preset, pack, or overlay profile.'],
      ['{"schemaVersion":1,"kind":"gaugePreset"}', 'gauge is not an object'],
      [packText('gaugePack', []), 'Pack has no gauges.'],
      [JSON.stringify({ schemaVersion: 1, kind: 'gaugePack', gauges: {} }), 'Pack has no gauges.'],
      [packText('gaugePack', many), 'Pack has 201 gauges (max 200).'],
      [packText('overlayProfile', []), 'Profile has no gauges.'],
      [packText('overlayProfile', many), 'Profile has 201 gauges (max 200).'],
      [packText('gaugePack', many.slice(1)), '<ok gaugePack 200>'],
      [presetText(fileGauge({ variant: 'bogus' })), 'unknown gauge variant "bogus"'],
      [presetText(fileGauge({ variant: undefined })), 'unknown gauge variant "undefined"'],
      [packText('gaugePack', [gauge, fileGauge({ value: { field: 'speed2' } }), fileGauge({ variant: 'x' })]), 'unknown data field "speed2"'],
      [presetText(fileGauge(), { schemaVersion: 0.5 }), '<ok gaugePreset 1>'],
    ];
    for (const [text, expected] of cases) expect(errorOf(text), text.slice(0, 60)).toBe(expected);
  });

  it('names the read, counts dropped images over the file and reads the frame', () => {
    const image = `data:image/png;base64,${'A'.repeat(4_000_000)}`;
    const withIcon = (ref: string) => fileGauge({ style: { icon: { source: 'custom', imageRef: ref } } });
    const read = parsePresetFile(packText('gaugePack', [withIcon(image), withIcon(image), withIcon('/home/u/logo.png')], {
      meta: { name: `  ${'a'.repeat(79)}\u{1F6B4}tail  ` },
      frame: { width: 1920, height: 1080, duration: -3, unitSystem: 'nautical' },
    }));
    expect(read.ok).toBe(true);
    if (!read.ok) return;
    expect(read.name).toBe(`${'a'.repeat(79)}\u{1F6B4}`);
    expect(read.droppedImages).toBe(2);
    expect(read.gauges.map((g) => g.style.icon.source)).toEqual(['builtin', 'builtin', 'builtin']);
    expect(read.gauges.every((g) => g.style.icon.imageRef === undefined)).toBe(true);
    expect(read.frame).toEqual({ width: 1920, height: 1080, duration: 0 });
    expect(new Set(read.gauges.map((g) => g.id)).size).toBe(3);

    const names: Array<[unknown, string]> = [[undefined, 'pack'], ['   ', 'pack'], [7, 'pack'], ['x\uD800y', 'x\uFFFDy']];
    for (const [name, expected] of names) {
      const r = parsePresetFile(packText('gaugePack', [fileGauge()], { meta: { name } }));
      expect(r.ok && r.name).toBe(expected);
    }
    const preset = parsePresetFile(presetText(fileGauge(), { meta: {} }));
    expect(preset.ok && preset.name).toBe('gauge');
    expect(preset.ok && preset.frame).toBeUndefined();
    // Two 4 MB images take a while on a loaded machine; this is no timing check.
  }, 20_000);
});

describe('the writers', () => {
  const frame = { width: 1920, height: 1080, duration: 30, unitSystem: 'metric' as const };

  it('write a preset that reads back as the same gauge', () => {
    const [gauge] = (parsePresetFile(presetText(fileGauge({ title: '' }))) as { gauges: Gauge[] }).gauges;
    const text = gaugePresetJson(gauge, frame);
    expect(text.ok).toBe(true);
    if (!text.ok) return;
    expect(text.value.startsWith('{\n  "schemaVersion": 1,\n  "kind": "gaugePreset",\n  "meta": {\n    "name": "speedometer"')).toBe(true);
    const back = parsePresetFile(text.value);
    expect(back.ok && back.frame).toEqual(frame);
    const { id: _a, ...was } = gauge;
    const { id: _b, ...again } = (back as { gauges: Gauge[] }).gauges[0];
    expect(again).toEqual(was);
  });

  it('refuse what the reader would refuse', () => {
    const [gauge] = (parsePresetFile(presetText(fileGauge())) as { gauges: Gauge[] }).gauges;
    const heavy = { ...gauge, text: 'x'.repeat(MAX_PRESET_FILE_CHARS) };
    expect(gaugePresetJson(heavy, frame)).toEqual({ ok: false, error: 'File is 8.0 MB (max 8 MB).' });

    const meta = { author: 'A', description: 'D', activity: 'runner' as const };
    const profile = (gauges: Gauge[]) => ({ id: 'user.g_1', name: 'Mine', gauges, frame });
    const cases: Array<[Gauge[], string]> = [
      [[], 'Profile has no gauges.'],
      [Array.from({ length: 201 }, () => gauge), 'Profile has 201 gauges (max 200).'],
      [[heavy], 'File is 8.0 MB (max 8 MB).'],
    ];
    for (const [gauges, error] of cases) expect(overlayProfileFile(profile(gauges), meta)).toEqual({ ok: false, error });

    const file = overlayProfileFile(profile([gauge, gauge]), meta);
    expect(file.ok).toBe(true);
    if (!file.ok) return;
    expect(Object.keys(file.value)).toEqual(['schemaVersion', 'kind', 'meta', 'gauges', 'frame']);
    expect(file.value.meta).toEqual({ name: 'Mine', author: 'A', description: 'D', activity: 'runner' });
    expect(file.value.gauges.every((g) => !('id' in g))).toBe(true);
    const back = parsePresetFile(JSON.stringify(file.value));
    expect(back.ok && [back.kind, back.name, back.gauges.length]).toEqual(['overlayProfile', 'Mine', 2]);
  });
});
