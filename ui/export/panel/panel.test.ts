import { describe, expect, it } from 'vitest';
import { parseExportPrefs } from '../../app/store/exportPrefs';
import { exportBlockers, type BlockerInput } from './blockers';
import {
  chosenSize, estimateExportBytes, exportSizes, ffmpegInstallHint, formatEstimate, rangeChoice, rangeSpan, resolutionLabel, roundEven, slugify,
} from './panelHelpers';
import { parseExportPresets, samePresetTarget } from './presets';

describe('panel helpers', () => {
  it.each([
    ['My Ride', 'my-ride'],
    ['  Café  Racer__2024 -- final ', 'café-racer-2024-final'],
    ['Untitled project', 'overlay'],
    ['!!!', 'overlay'],
    ['e\u0301tape', 'étape'],
  ])('slugify(%j) = %j', (text, slug) => expect(slugify(text)).toBe(slug));

  it.each([
    [3840, 2160, '4K'], [7680, 4320, '8K'], [1920, 1080, '1080p'], [1080, 1920, '1080p'], [1280, 720, '720p'],
  ])('resolutionLabel(%i, %i) = %s', (w, h, label) => expect(resolutionLabel(w, h)).toBe(label));

  it('offers the sizes whose sides stay within 16384, and a preset scale lands on an offered size', () => {
    expect(exportSizes(9000, 5000).map((s) => s.width)).toEqual([4500, 6000, 9000, 12000]);
    expect(exportSizes(1920, 1080)).toContainEqual({ width: 1280, height: 720 });
    const scale = 1280 / 1920;
    expect(chosenSize(3840, 2160, roundEven(3840 * scale), roundEven(2160 * scale))).toEqual({ width: 2560, height: 1440 });
    expect(chosenSize(1920, 1080, 999, 333)).toEqual({ width: 1920, height: 1080 });
  });

  it.each([
    ['png', false, 'png', 1920 * 1080 * 30 * 10 * 0.5 / 8],
    ['mov', false, 'mov', 1920 * 1080 * 30 * 10 * 5.3 / 8],
    ['webm', false, 'webm', 1920 * 1080 * 30 * 10 * 0.1 / 8],
    ['burn mov', true, 'burn', 1920 * 1080 * 30 * 10 * 3.5 / 8],
    ['mp4 auto', false, 'mp4', 1920 * 1080 * 0.1 * 30 * 10 / 8],
    ['burn mp4 auto', false, 'burn', 1920 * 1080 * 0.1 * 30 * 10 / 8],
  ] as const)('estimate for %s', (_n, mov, format, bytes) => {
    expect(estimateExportBytes(format, mov, 1920, 1080, 30, 10, 0)).toBeCloseTo(bytes);
  });

  it.each([
    [10, 25, 10, 25 * 10 * 1e6 / 8],
    [320, 240, 10, 4e6 * 10 / 8],
  ])('mp4 at %i×%i uses the chosen bitrate or at least 4 Mbit/s', (w, h, s, bytes) => {
    expect(estimateExportBytes('mp4', false, w, h, 30, s, w === 10 ? 25 : 0)).toBeCloseTo(bytes);
  });

  it.each([
    [400_000, '≈1 MB'], [12_600_000, '≈13 MB'], [1_250_000_000, '≈1.3 GB'], [12_340_000_000, '≈12 GB'],
  ])('formatEstimate(%i) = %s', (b, text) => expect(formatEstimate(b)).toBe(text));

  it.each([
    ['MacIntel', 'brew install ffmpeg'], ['Win32', 'winget install ffmpeg'], ['Linux x86_64', 'sudo apt install ffmpeg'],
  ])('install hint on %s', (p, hint) => expect(ffmpegInstallHint(p)).toBe(hint));

  it('starts the range as In → Out when only an in-point exists, up to the end', () => {
    const choice = rangeChoice({ remembered: null, inPoint: 5, duration: 60 });
    expect(choice).toBe('io');
    expect(rangeSpan(choice, 5, undefined, 60)).toEqual({ inSec: 5, outSec: 60 });
    expect(rangeChoice({ remembered: { choice: 'io', key: '5/' }, duration: 60 })).toBe('whole');
    expect(rangeChoice({ remembered: { choice: 'whole', key: '5/' }, inPoint: 5, duration: 60 })).toBe('whole');
  });
});

describe('presets and preferences', () => {
  it('keeps only valid presets, in order; corrupt text gives none', () => {
    const text = JSON.stringify([
      { id: 'a', name: 'Ok', dest: 'x', format: 'mp4', burnContainer: 'avi', scale: 1, fps: 30 },
      { id: 'b', name: 'Too big', format: 'mp4', scale: 9, fps: 30 },
      { id: 'c', format: 'mp4', scale: 1, fps: 30 },
      { id: 'd', name: '  ', format: 'mp4', scale: 1, fps: 30 },
      { id: 'e', name: 'Gif', format: 'gif', scale: 1, fps: 30 },
      { id: 'f', name: 'Fast', format: 'png', scale: 0.5, fps: 240 },
      7,
    ]);
    expect(parseExportPresets(text)).toEqual([
      { id: 'a', name: 'Ok', dest: 'folder', format: 'mp4', burnContainer: 'mp4', scale: 1, fps: 30 },
      { id: 'f', name: 'Fast', dest: 'folder', format: 'png', burnContainer: 'mp4', scale: 0.5, fps: 240 },
    ]);
    expect(parseExportPresets('{not json')).toEqual([]);
  });

  const v = { dest: 'folder' as const, format: 'mp4' as const, burnContainer: 'mp4' as const, scale: 1, fps: 30 };
  it.each([
    [{}, true],
    [{ scale: 1.004 }, true],
    [{ scale: 1.006 }, false],
    [{ fps: 30.02 }, false],
    [{ burnContainer: 'mov' as const }, true],
    [{ format: 'burn' as const, burnContainer: 'mov' as const }, false],
    [{ dest: 'resolve' as const }, false],
  ])('samePresetTarget with %j: %s', (change, same) => {
    const b = { ...v, ...change };
    const a = 'format' in change ? { ...v, format: 'burn' as const } : v;
    expect(samePresetTarget(a, b)).toBe(same);
  });

  it('reads stored preferences field by field', () => {
    expect(parseExportPrefs(JSON.stringify({ width: 10, format: 'gif', bitrateMbps: 600, filePrefix: 'overlay_' }))).toEqual({ filePrefix: '' });
  });
});

describe('blockers', () => {
  const ok: BlockerInput = {
    gauges: 3, duration: 60, frames: 1800, perLap: false, lapMode: null, hasBestLap: true, telemetryMissing: false,
    outputDir: '/out', burn: false, videoMissing: false, videoLoaded: true, needsFfmpeg: true, ffmpeg: true,
  };
  it.each([
    [{}, []],
    [{ gauges: 0, duration: 0, frames: 0 }, ['Add at least one gauge', 'Load a video or telemetry — the length follows it']],
    [{ frames: 0 }, ['The range is empty']],
    [{ frames: 0, perLap: true, lapMode: 'best', hasBestLap: false }, ["No best lap: a multisport file's legs aren't compared"]],
    [{ frames: 0, perLap: true, lapMode: 'each' }, ['No lap is fully inside the video']],
    [{ telemetryMissing: true, outputDir: '' }, ["The project's telemetry is missing", 'Choose a folder to save to']],
    [{ burn: true, videoMissing: true }, ["The project's video is missing"]],
    [{ burn: true, videoLoaded: false }, ['Load a video to burn into']],
    [{ ffmpeg: false }, ["ffmpeg isn't installed"]],
    [{ ffmpeg: false, needsFfmpeg: false }, []],
    [{ outputDir: '', needsFolder: false, resolve: [{ text: 'Start the bridge in Resolve' }] }, ['Start the bridge in Resolve']],
    [{ outputDir: '', telemetryMissing: true, ffmpeg: false, resolve: [{ text: 'Open a timeline in Resolve' }] },
      ["The project's telemetry is missing", 'Choose a folder to save to', 'Open a timeline in Resolve', "ffmpeg isn't installed"]],
  ] as const)('%j', (change, texts) => {
    expect(exportBlockers({ ...ok, ...change } as BlockerInput).map((b) => b.text)).toEqual(texts);
  });
});
