// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { useAppStore } from '../app/store';
import { GAUGE_KINDS, createGauge } from '.';

describe('the gauge model in the store', () => {
  it('re-fits gauges for portrait and restores the very same layout objects on the way back', () => {
    const st = () => useAppStore.getState();
    const gauges = GAUGE_KINDS.map((k, i) => createGauge(k.kind, 'metric', { x: (i % 5) / 5, y: Math.floor(i / 5) / 7 }));
    st().setGauges(gauges);
    st().setProject({ resolution: { width: 1080, height: 1920 } });
    const portrait = st().gauges;
    expect(portrait.some((g, i) => g.layout !== gauges[i].layout)).toBe(true);
    st().setProject({ resolution: { width: 1920, height: 1080 } });
    st().gauges.forEach((g, i) => expect(g.layout).toBe(gauges[i].layout));
    st().undo();
    expect(st().gauges).toBe(portrait);
  });

  it('restyles every gauge with the project look and defaults', () => {
    const st = () => useAppStore.getState();
    st().setGauges([createGauge('speedometer', 'metric'), createGauge('gpsPath', 'metric')]);
    st().setProject({
      look: { ...st().project.look, accent: '#00aaff', drawers: false },
      defaults: { ...st().project.defaults, smoothing: 5, showTitle: false },
    });
    st().applyDefaultsToGauges();
    const [speed, path] = st().gauges;
    expect(speed.style.bar.fill).toEqual({ type: 'solid', color: '#00aaff' });
    expect(speed.style.background).toBeNull();
    expect(speed.value.smoothing).toBe(5);
    expect(speed.showTitle).toBe(false);
    expect(path.showTitle).toBe(false);
  });
});
