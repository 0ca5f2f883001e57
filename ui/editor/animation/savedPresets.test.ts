// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import '../../gauges';
import { useAppStore } from '../../app/store';
import { createGauge } from '../../gauges/model/gaugeFactory';
import { activeClipAt, clipValuesAt } from '../../gauges/keyframes/clips';
import { applyProjectFile, snapshotProject } from '../project/projectFile';
import { applyToClips } from './applyPatch';
import { animationSummary, detectIntro, enterPreset, exitPreset, loopPreset } from './presets';

describe('presets in a saved project', () => {
  it('read back the same after saving and reopening, and animate the gauge', async () => {
    const s = useAppStore.getState();
    s.resetProject();
    useAppStore.setState({ gauges: [createGauge('speedometer', 'metric')], duration: 30 });
    s.setGaugeTimelineEnabled(useAppStore.getState().gauges[0].id, true);
    const id = useAppStore.getState().gauges[0].timeline!.clips[0].id;
    s.updateClipTiming(id, 4, 10);
    applyToClips([id], (c) => enterPreset(c, 'slide', 'top'));
    applyToClips([id], (c) => exitPreset(c, 'fade'));
    applyToClips([id], (c) => loopPreset(c, 'spin'));
    const text = JSON.stringify(snapshotProject());
    s.resetProject();
    await applyProjectFile(text, '/p.overlay.json', () => undefined, { parse: async () => { throw new Error('none'); }, registerBrowserVideo: async () => null });
    const timeline = useAppStore.getState().gauges[0].timeline!;
    const clip = timeline.clips[0];
    expect([clip.start, clip.end]).toEqual([4, 10]);
    expect(detectIntro(clip)).toEqual({ kind: 'slide', dir: 'top' });
    expect(animationSummary(clip)).toBe('Slide in · Fade out · Spin');
    expect(activeClipAt(timeline, 3, 30)).toBeNull();
    const start = clipValuesAt(clip, activeClipAt(timeline, 4, 30)!.localT).scalars;
    const settled = clipValuesAt(clip, activeClipAt(timeline, 7, 30)!.localT).scalars;
    expect([start.opacity, start.posY]).toEqual([0, -0.3]);
    expect([settled.opacity, settled.posY, settled.rotation]).toEqual([1, 0, 720]);
  });
});
