import { describe, expect, it } from 'vitest';
import { DEFAULT_EXPORT_SETTINGS, parseExportPrefs } from './exportPrefs';

describe('stored export preferences', () => {
  it.each([
    ['{"width":20000,"height":720.7}', { height: 720 }],
    ['{"width":15,"format":"gif"}', {}],
    ['{"format":"webm","gpu":"yes","proresFast":true}', { format: 'webm', proresFast: true }],
    ['{"filePrefix":"overlay_"}', { filePrefix: '' }],
    ['{"filePrefix":"overlay_","prefixV":2}', { filePrefix: 'overlay_' }],
    ['{"bitrateMbps":600,"burnContainer":"avi","resolveMode":"single","resolvePosition":"end"}', { resolveMode: 'single' }],
    ['{"bitrateMbps":500,"fps":60,"inSec":3,"outputDir":"/o","resolveMatch":false}', { bitrateMbps: 500, outputDir: '/o', resolveMatch: false }],
    ['[1]', null],
    ['not json', null],
    ['null', null],
  ])('%s reads as %j', (text, prefs) => {
    expect(parseExportPrefs(text)).toEqual(prefs);
  });

  it('starts from the documented defaults', () => {
    expect(DEFAULT_EXPORT_SETTINGS).toMatchObject({ width: 1920, height: 1080, fps: 30, format: 'png', background: '#00ff00', gpu: true });
  });
});
