// Zones: bounds in the field's display unit, colours, labels, and the zone
// variants' display switches.
import { AdvancedSection, FormRow, NumberInput, Section, TextInput, Toggle } from '../../../app/controls';
import type { Gauge, Zone, ZoneStyle } from '../../../app/store';
import { DEFAULT_ZONE_STYLE, ZONE_VARIANTS, defaultZones } from '../../../gauges';
import { findUnit, fromDisplayUnit, toDisplayUnit } from '../../../telemetry/units';
import { useGaugeEdit } from '../editContext';
import { addZone, removeZone, setZoneUpper, zoneWellColor } from '../logic/zones';
import { PercentSlider } from './common';
import { zoneRangeFor } from './GaugeSection';

const round6 = (v: number) => Math.round(v * 1e6) / 1e6;

export function ZonesSection() {
  const { gauge, source, edit } = useGaugeEdit();
  const field = gauge.value.field;
  const unit = findUnit(field, gauge.value.unit);
  const zones = gauge.style.zoneColors ?? defaultZones(field, zoneRangeFor(field, source?.track));
  const show = (v: number) => (unit.pace ? v : round6(toDisplayUnit(v, unit)));
  const store = (v: number | undefined) => (v === undefined ? undefined : unit.pace ? v : fromDisplayUnit(v, unit));
  const setZones = (key: string, next: Zone[]) => edit(key, (c) => { c.style.zoneColors = next; });
  const isVariant = ZONE_VARIANTS.includes(gauge.variant);
  const zs: ZoneStyle = { ...DEFAULT_ZONE_STYLE, ...gauge.style.zoneStyle };
  const setStyle = (patch: Partial<ZoneStyle>) => edit(`zoneStyle:${Object.keys(patch).join(',')}`, (c: Gauge) => {
    c.style.zoneStyle = { ...DEFAULT_ZONE_STYLE, ...c.style.zoneStyle, ...patch };
  });
  return (
    <Section title="Zones">
      <FormRow label="From">
        <NumberInput value={zones[0] ? show(zones[0].from) : undefined} label="Zone 1 lower bound" pace={unit.pace} step={1}
          onChange={(v) => {
            const n = store(v);
            if (n !== undefined && zones[0]) setZones('zone:0:from', zones.map((z, i) => (i === 0 ? { ...z, from: n } : z)));
          }} />
      </FormRow>
      {zones.map((z, i) => (
        <div key={i} className="insp-zone">
          <input type="color" className="insp-zone-color" aria-label={`Zone ${i + 1} color`} value={zoneWellColor(z.color)}
            onChange={(e) => setZones(`zone:${i}:color`, zones.map((x, j) => (j === i ? { ...x, color: e.target.value } : x)))} />
          <TextInput value={z.label} placeholder={`ZONE ${i + 1}`} label={`Zone ${i + 1} label`}
            onChange={(t) => setZones(`zone:${i}:label`, zones.map((x, j) => (j === i ? { ...x, label: t } : x)))} />
          <span className="insp-zone-to">to</span>
          <NumberInput value={show(z.to)} label={`Zone ${i + 1} upper bound`} pace={unit.pace}
            onChange={(v) => {
              const n = store(v);
              if (n !== undefined) setZones(`zone:${i}:to`, setZoneUpper(zones, i, n));
            }} />
          {zones.length > 1 ? (
            <button type="button" className="tl-icon-btn" aria-label={`Remove zone ${i + 1}`} title={`Remove zone ${i + 1}`}
              onClick={() => setZones(`zone:remove:${i}`, removeZone(zones, i))}>×</button>
          ) : null}
        </div>
      ))}
      <div className="insp-actions">
        <button type="button" className="tl-btn" onClick={() => setZones('zone:add', addZone(zones))}> Add zone</button>
        <button type="button" className="tl-btn" onClick={() => setZones('zone:reset', defaultZones(field, zoneRangeFor(field, source?.track)))}>
          Reset to defaults
        </button>
      </div>
      {isVariant ? (
        <>
          <FormRow label="Active label"><Toggle value={zs.showLabel} label="Active label" onChange={(v) => setStyle({ showLabel: v })} /></FormRow>
          <FormRow label="Numeric range"><Toggle value={zs.showRange} label="Numeric range" onChange={(v) => setStyle({ showRange: v })} /></FormRow>
          <FormRow label="Pointer"><Toggle value={zs.showPointer} label="Pointer" onChange={(v) => setStyle({ showPointer: v })} /></FormRow>
          {gauge.variant !== 'zoneReadout' ? (
            <FormRow label="Value readout"><Toggle value={zs.showValue} label="Value readout" onChange={(v) => setStyle({ showValue: v })} /></FormRow>
          ) : null}
          {gauge.variant === 'zoneBar' || gauge.variant === 'zoneArc' ? (
            <FormRow label="Proportional"><Toggle value={zs.proportional} label="Proportional" onChange={(v) => setStyle({ proportional: v })} /></FormRow>
          ) : null}
          <AdvancedSection id="inspector.zones">
            <PercentSlider label="Gap" value={zs.gap} min={0} max={1} def={DEFAULT_ZONE_STYLE.gap} onChange={(v) => setStyle({ gap: v })} />
            <PercentSlider label="Rounding" value={zs.rounding} min={0} max={1} def={DEFAULT_ZONE_STYLE.rounding} onChange={(v) => setStyle({ rounding: v })} />
            <PercentSlider label="Emphasis" hint="Active-zone emphasis" value={zs.emphasis} min={0} max={1} def={DEFAULT_ZONE_STYLE.emphasis} onChange={(v) => setStyle({ emphasis: v })} />
            {gauge.variant === 'zoneDashboard' && !gauge.style.background ? (
              <PercentSlider label="Corner radius" value={gauge.style.cornerRadius ?? 0.35} min={0} max={1} def={0.35}
                onChange={(v) => edit('zoneCorner', (c) => { c.style.cornerRadius = v; })} />
            ) : null}
          </AdvancedSection>
        </>
      ) : null}
    </Section>
  );
}
