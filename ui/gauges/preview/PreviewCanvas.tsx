// The preview canvases of the gauge library and the layout thumbnails; both
// are drawn by the shared preview loop.
import { useEffect, useRef } from 'react';
import type { Gauge, GaugeDefaults, Look } from '../../app/store/projectModel';
import { fitCanvasToElement, previewLoop } from './previewLoop';
import { previewVariants } from './previewGauge';

export interface KindPreviewCanvasProps {
  kind: string;
  unitSystem: string;
  look?: Partial<Look> | null;
  defaults?: GaugeDefaults | null;
  variant?: string;
  cycle?: boolean;
  onVariant?(variant: string, count: number): void;
  className?: string;
}

export function KindPreviewCanvas({
  kind, unitSystem, look, defaults, variant, cycle = true, onVariant, className,
}: KindPreviewCanvasProps) {
  const ref = useRef<HTMLCanvasElement>(null);
  const cycleRef = useRef(cycle);
  const onVariantRef = useRef(onVariant);
  onVariantRef.current = onVariant;

  useEffect(() => {
    const was = cycleRef.current;
    cycleRef.current = cycle;
    if (cycle && !was) previewLoop().wake();
  }, [cycle]);

  useEffect(() => {
    const canvas = ref.current;
    if (!canvas) return undefined;
    const resize = fitCanvasToElement(canvas);
    const { variants, home } = previewVariants(kind, variant);
    const remove = previewLoop().registerKindPreview({
      canvas, kind, unitSystem, look, defaults, variant,
      cycling: () => cycleRef.current,
      onVariant: (v, count) => onVariantRef.current?.(v, count),
      variants, home, cycleStart: null, index: -1, gauge: null, referenceHeight: 1, visible: true,
    });
    return () => {
      remove();
      resize?.disconnect();
    };
  }, [kind, unitSystem, look, defaults, variant]);

  return <canvas ref={ref} className={className ?? 'preview-canvas'} aria-hidden="true" />;
}

export function GaugesPreviewCanvas({ gauges, unitSystem, className }: { gauges: readonly Gauge[]; unitSystem: string; className?: string }) {
  const ref = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = ref.current;
    if (!canvas) return undefined;
    const resize = fitCanvasToElement(canvas);
    const remove = previewLoop().registerGroupPreview({ canvas, gauges, unitSystem, visible: true, flow: null });
    return () => {
      remove();
      resize?.disconnect();
    };
  }, [gauges, unitSystem]);
  return <canvas ref={ref} className={className ?? 'preview-canvas'} aria-hidden="true" />;
}
