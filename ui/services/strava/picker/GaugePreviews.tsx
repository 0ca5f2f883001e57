// The gauges the selected activity could drive, drawn from its own Track.
import { useEffect, useRef } from 'react';
import { useAppStore } from '../../../app/store';
import { drawGaugePreview } from '../../../gauges/preview';
import type { Source, Track } from '../../../telemetry/track';

export const PREVIEWED_GAUGES: readonly { field: string; kind: string; variant?: string; label: string; needs?: string }[] = [
  { field: 'speed', kind: 'speedometer', variant: 'needleDial', label: 'Speed' },
  { field: 'hr', kind: 'heartRate', label: 'Heart rate' },
  { field: 'power', kind: 'power', variant: 'completion', label: 'Power' },
  { field: 'cadence', kind: 'cadence', variant: 'circular', label: 'Cadence' },
  { field: 'ele', kind: 'altitudeVsDistance', label: 'Elevation', needs: 'distance' },
  { field: 'lat', kind: 'gpsPath', label: 'Route map' },
];

export function previewedGauges(track: Track) {
  return PREVIEWED_GAUGES.filter((g) => track.availableFields.includes(g.field) && (!g.needs || track.availableFields.includes(g.needs)));
}

function PreviewCanvas({ kind, variant, label, source, time }: { kind: string; variant?: string; label: string; source: Source; time: number }) {
  const ref = useRef<HTMLCanvasElement>(null);
  const unitSystem = useAppStore((s) => s.project.unitSystem);
  const look = useAppStore((s) => s.project.look);
  const defaults = useAppStore((s) => s.project.defaults);
  useEffect(() => {
    const canvas = ref.current;
    if (!canvas) return;
    const draw = () => {
      const ratio = Math.min(2, window.devicePixelRatio || 1);
      canvas.width = Math.max(1, Math.round(canvas.clientWidth * ratio));
      canvas.height = Math.max(1, Math.round(canvas.clientHeight * ratio));
      drawGaugePreview(canvas, kind, variant, source, time, unitSystem, look, defaults);
    };
    draw();
    // Fonts and map images may arrive a moment later.
    const again = setTimeout(draw, 400);
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(draw);
    observer?.observe(canvas);
    return () => {
      clearTimeout(again);
      observer?.disconnect();
    };
  }, [kind, variant, source, time, unitSystem, look, defaults]);
  return <canvas ref={ref} className="strava-preview" aria-label={`${label} gauge preview`} />;
}

export function GaugePreviews({ source, time }: { source: Source; time: number }) {
  return (
    <div className="strava-previews">
      {previewedGauges(source.track).map((g) => (
        <figure key={g.kind}>
          <PreviewCanvas kind={g.kind} variant={g.variant} label={g.label} source={source} time={time} />
          <figcaption>{g.label}</figcaption>
        </figure>
      ))}
    </div>
  );
}

export function PreviewPlaceholders() {
  return (
    <div className="strava-previews" aria-hidden="true">
      {PREVIEWED_GAUGES.map((g) => <figure key={g.kind}><div className="strava-preview is-pulsing" /></figure>)}
    </div>
  );
}
