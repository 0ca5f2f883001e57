// The keyframe workload of an animated overlay: 12 gauges, each with one
// clip of 21 channels of 8 keys (scalar and colour, every ease), evaluated
// as the renderer does at every frame. The functions are self-contained so a
// page can run them from their source text; `G` is the gauge module.

export function buildKeyframeWorkload(duration = 60) {
  const eases = ['linear', 'easeIn', 'easeOut', 'easeInOut', 'bezier', 'hold'];
  const timelines = [];
  for (let g = 0; g < 12; g++) {
    const channels = {};
    for (let c = 0; c < 21; c++) {
      const color = c % 7 === 6;
      const keys = [];
      for (let k = 0; k < 8; k++) {
        const t = (duration * k) / 7;
        const ease = eases[(g + c + k) % eases.length];
        keys.push(color
          ? { id: `kf_${g}_${c}_${k}`, t, color: k % 2 ? '#ff7e33' : 'rgba(16, 200, 255, 0.5)', ease }
          : { id: `kf_${g}_${c}_${k}`, t, v: (k * 37 + c) % 100, ease, bezier: [0.3, -0.2, 0.6, 1.3] });
      }
      channels[`ch${c}`] = { kind: color ? 'color' : 'scalar', enabled: true, keys };
    }
    timelines.push({ enabled: true, clips: [{ id: `clip_${g}`, start: 0, end: duration, channels }] });
  }
  return { duration, timelines };
}

export function evaluateKeyframeFrame(G, workload, t) {
  let sum = 0;
  for (const timeline of workload.timelines) {
    const active = G.activeClipAt(timeline, t, workload.duration);
    if (!active) continue;
    const values = G.clipValuesAt(active.clip, active.localT);
    sum += values.scalars.ch0 + values.colors.ch6.length;
  }
  return sum;
}

// Median microseconds per frame over `rounds` runs of `frames` frames.
export function keyframeBench(G, frames = 3000, rounds = 7) {
  const workload = buildKeyframeWorkload();
  let sink = 0;
  const run = () => {
    for (let f = 0; f < frames; f++) sink += evaluateKeyframeFrame(G, workload, (workload.duration * f) / frames);
  };
  run();
  const times = [];
  for (let r = 0; r < rounds; r++) {
    const t0 = performance.now();
    run();
    times.push(((performance.now() - t0) * 1000) / frames);
  }
  times.sort((a, b) => a - b);
  return { usPerFrame: times[times.length >> 1], frames, rounds, finite: Number.isFinite(sink) };
}
