// One kind in the gallery: a live preview that cycles through the kind's
// variants while hovered or focused; a click adds the variant shown.
import { ImageIcon, Plus } from 'lucide-react';
import { type MouseEvent, useState } from 'react';
import type { GaugeDefaults, Look } from '../app/store/projectModel';
import type { GaugeKindDef } from '../gauges/catalogue/gaugeKinds';
import { VARIANT_LABELS } from '../gauges/catalogue/variants';
import { KindPreviewCanvas } from '../gauges/preview/PreviewCanvas';

export const CHECKERBOARD_STYLE = {
  backgroundColor: '#16171b',
  backgroundImage:
    'linear-gradient(45deg, #1d1e23 25%, transparent 25%, transparent 75%, #1d1e23 75%), '
    + 'linear-gradient(45deg, #1d1e23 25%, transparent 25%, transparent 75%, #1d1e23 75%)',
  backgroundSize: '24px 24px',
  backgroundPosition: '0 0, 12px 12px',
} as const;

export interface GaugeCardProps {
  row: GaugeKindDef;
  available: boolean;
  unitSystem: string;
  look: Look;
  defaults: GaugeDefaults;
  tooltip: string;
  onPick(event: MouseEvent, variant: string | undefined): void;
}

export function GaugeCard({ row, available, unitSystem, look, defaults, tooltip, onPick }: GaugeCardProps) {
  const [hover, setHover] = useState(false);
  const [focus, setFocus] = useState(false);
  const [shown, setShown] = useState<{ variant: string; count: number } | null>(null);
  const cycling = hover || focus;
  const variantLabel = shown && shown.count > 1 && cycling ? VARIANT_LABELS[shown.variant] : null;
  return (
    <button type="button" className={`gauge-card${available ? '' : ' is-unavailable'}`} disabled={!available}
      title={tooltip} aria-label={row.label}
      onPointerEnter={() => setHover(true)} onPointerLeave={() => setHover(false)}
      onFocus={() => setFocus(true)} onBlur={() => setFocus(false)}
      onClick={(e) => {
        if (e.detail > 1) return;
        onPick(e, shown?.variant);
      }}>
      <span className="gauge-card-preview" style={CHECKERBOARD_STYLE}>
        {row.kind === 'staticImage' ? (
          <span className="gauge-card-image"><ImageIcon size={22} aria-hidden="true" /> Your image</span>
        ) : (
          <KindPreviewCanvas kind={row.kind} unitSystem={unitSystem} look={look} defaults={defaults} cycle={cycling}
            onVariant={(variant, count) => setShown({ variant, count })} />
        )}
        {available ? <Plus className="gauge-card-plus" size={14} aria-hidden="true" /> : null}
      </span>
      <span className="gauge-card-label">{row.label}</span>
      {variantLabel ? <span className="gauge-card-variant">{variantLabel}</span> : null}
      {!available ? <span className="badge">No data</span> : null}
    </button>
  );
}
