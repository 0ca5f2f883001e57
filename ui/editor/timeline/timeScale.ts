// The timeline's time axis: zoom, ruler ticks and their labels.

export const MAX_PX_PER_SEC = 240;
export const MAX_CONTENT_PX = 30_000_000;
export const TIME_STEPS = [
  0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400,
] as const;
const DAY = 86400;
const MIN_TICK_PX = 64;

export interface Zoom {
  fit: number;
  maximum: number;
  maxZoom: number;
}

export function zoomLimits(viewport: number, extent: number): Zoom {
  const fit = extent > 0 ? Math.max(1e-9, viewport) / extent : 60;
  const maximum = extent > 0 ? Math.min(MAX_PX_PER_SEC, MAX_CONTENT_PX / extent) : MAX_PX_PER_SEC;
  return { fit, maximum, maxZoom: Math.max(1, maximum / fit) };
}

export function clampZoom(z: number, zoom: Zoom): number {
  return Math.min(zoom.maxZoom, Math.max(1, Number.isFinite(z) ? z : 1));
}

export function pxPerSecond(zoom: Zoom, z: number): number {
  return Math.min(Math.max(zoom.maximum, zoom.fit), zoom.fit * clampZoom(z, zoom));
}

export function contentWidth(viewport: number, extent: number, pps: number): number {
  return Math.max(viewport, extent * pps);
}

// The slider runs logarithmically over the zoom range.
export function sliderOfZoom(z: number, zoom: Zoom): number {
  return zoom.maxZoom > 1 ? Math.log(clampZoom(z, zoom)) / Math.log(zoom.maxZoom) : 0;
}

export function zoomOfSlider(value: number, zoom: Zoom): number {
  return clampZoom(Math.exp(value * Math.log(zoom.maxZoom)), zoom);
}

// The scroll position that keeps `anchorTime` at `anchorX` px from the
// viewport's left edge after the zoom change.
export function scrollKeeping(anchorTime: number, anchorX: number, pps: number, viewport: number, content: number): number {
  return Math.min(Math.max(0, content - viewport), Math.max(0, anchorTime * pps - anchorX));
}

export function tickStep(pps: number): number {
  for (const step of TIME_STEPS) if (step * pps >= MIN_TICK_PX) return step;
  return Math.ceil(MIN_TICK_PX / pps / DAY) * DAY;
}

export function subdivisions(step: number, pps: number): number {
  const px = step * pps;
  return px >= 200 ? 5 : px >= 90 ? 2 : 1;
}

export interface Tick {
  t: number;
  major: boolean;
}

export function timelineTicks(fromT: number, toT: number, extent: number, pps: number): Tick[] {
  const step = tickStep(pps);
  const sub = subdivisions(step, pps);
  const minor = step / sub;
  const ticks: Tick[] = [];
  const end = Math.min(toT, extent);
  const first = Math.max(0, Math.floor(Math.max(0, fromT) / minor));
  for (let i = first; ; i++) {
    const t = i * minor;
    if (t > end + 1e-9) break;
    ticks.push({ t, major: i % sub === 0 });
  }
  return ticks;
}

const pad2 = (n: number) => String(n).padStart(2, '0');

export function formatTickLabel(t: number, step: number): string {
  const tenths = Math.round(t * 10);
  const r = tenths / 10;
  const fine = step < 1;
  const whole = tenths % 10 === 0;
  if (r < 60) {
    if (fine) return whole ? `${r.toFixed(0)}s` : `${r.toFixed(1)}s`;
    return `${Math.round(r)}s`;
  }
  const totalSeconds = Math.floor(tenths / 10);
  const fraction = tenths % 10;
  const sec = totalSeconds % 60;
  const secText = fine && fraction !== 0 ? `${sec}.${fraction}`.padStart(4, '0') : pad2(sec);
  const minutes = Math.floor(totalSeconds / 60);
  if (minutes < 60) return `${minutes}:${secText}`;
  return `${Math.floor(minutes / 60)}:${pad2(minutes % 60)}:${secText}`;
}
