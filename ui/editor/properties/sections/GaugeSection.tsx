// The "Gauge" section: style variant, field, unit, totals, time zone,
// look-ahead and the source the gauge reads.
import { FormRow, NumberInput, Section, Select } from '../../../app/controls';
import { currentFrame, sourceLabel, useAppStore } from '../../../app/store';
import {
  CHANNELS, CHANNEL_GROUPS, VARIANT_LABELS, channelAvailable, channelGroup, gaugeKindDef, totalFor,
} from '../../../gauges';
import { autoRange, channelStats } from '../../../telemetry/stats';
import { formatUtcOffset } from '../../../telemetry/format';
import { convertDecimals, findUnit, unitsForField } from '../../../telemetry/units';
import type { GaugeTraits } from '../capabilities';
import { useGaugeEdit } from '../editContext';
import { applyField } from '../logic/gaugeActions';
import { applyVariant } from '../logic/variantSwitch';

export const UTC_OFFSET_CHOICES: readonly number[] = Array.from({ length: 105 }, (_, i) => -720 + i * 15);

export function zoneRangeFor(field: string, track: Parameters<typeof channelStats>[0] | null | undefined): { min: number; max: number } {
  const stats = track ? channelStats(track, field) : null;
  if (stats && stats.p95 > stats.p5) return { min: stats.p5, max: stats.p95 };
  return autoRange(field, stats);
}

function fieldOptions(variant: string, field: string, track: Parameters<typeof channelAvailable>[0]) {
  const byGroup = [...CHANNELS].filter((c) => c.id !== 'time' || variant === 'mini' || field === 'time')
    .sort((a, b) => CHANNEL_GROUPS.indexOf(channelGroup(a.id)) - CHANNEL_GROUPS.indexOf(channelGroup(b.id)));
  return byGroup.map((c) => ({
    value: c.id, group: channelGroup(c.id),
    label: `${c.label}${track && !channelAvailable(track, c.id) ? ' — no data' : ''}`,
  }));
}

function SourceRow() {
  const { gauge, edit } = useGaugeEdit();
  const sources = useAppStore((s) => s.sources);
  if (sources.length <= 1) return null;
  const value = gauge.sourceId && sources.some((s) => s.id === gauge.sourceId) ? gauge.sourceId : sources[0].id;
  return (
    <FormRow label="Source">
      <Select value={value} label="Source" options={sources.map((s, i) => ({ value: s.id, label: sourceLabel(s, i) }))}
        onChange={(id) => edit('source', (c) => { c.sourceId = id; })} />
    </FormRow>
  );
}
export { SourceRow };

function TotalsBox() {
  const { gauge, source, edit } = useGaugeEdit();
  const field = gauge.value.field;
  const track = source?.track;
  if ((field !== 'calories' && field !== 'steps') || channelAvailable(track, field)) return null;
  if (totalFor(track, field) === undefined) {
    return (
      <div className="insp-note">
        <strong>Not included in this file</strong>
        <p>{`This export has no ${field} readings or total. Try another export app or format.`}</p>
      </div>
    );
  }
  const mode = gauge.value.summaryMode ?? 'static';
  return (
    <div className="insp-note">
      <strong>Workout total only</strong>
      <p>{`This file contains a ${field === 'calories' ? 'calorie' : 'step'} total, but no readings over time. Choose how to show it.`}</p>
      <FormRow label="Display total">
        <Select value={mode} label="Display total"
          options={[{ value: 'static', label: 'Static total' }, { value: 'linear', label: 'Linear estimate' }]}
          onChange={(v) => edit('summaryMode', (c) => { c.value.summaryMode = v as 'static' | 'linear'; })} />
      </FormRow>
      <p className="insp-hint">
        {mode === 'linear'
          ? 'Counts from 0 to the total evenly across the full activity. This estimates progress, not your actual effort. The widget is marked “est.”.'
          : 'Shows the final workout total throughout the video. The widget is marked “total”.'}
      </p>
    </div>
  );
}

function TimeZoneRow() {
  const { gauge, source, edit } = useGaugeEdit();
  const start = source?.track?.startUnix;
  if (gauge.value.field !== 'time' || typeof start !== 'number') return null;
  const local = -new Date(start * 1000).getTimezoneOffset();
  const value = gauge.value.utcOffsetMin === undefined ? 'local' : String(gauge.value.utcOffsetMin);
  return (
    <FormRow label="Time zone" hint="Zone the clock shows. Set the ride's zone so every export burns in the same local time">
      <Select value={value} label="Time zone"
        options={[{ value: 'local', label: `This computer (${formatUtcOffset(local)})` },
          ...UTC_OFFSET_CHOICES.map((m) => ({ value: String(m), label: formatUtcOffset(m) }))]}
        onChange={(v) => edit('utcOffset', (c) => {
          if (v === 'local') delete c.value.utcOffsetMin;
          else c.value.utcOffsetMin = Number(v);
        })} />
    </FormRow>
  );
}

export function GaugeSection({ traits }: { traits: GaugeTraits }) {
  const { gauge, source, edit } = useGaugeEdit();
  const kind = gaugeKindDef(gauge.kind);
  const several = kind.variants.length > 1;
  if (gauge.variant === 'custom' || !(several || (traits.valued && !traits.map))) return null;
  const variants = kind.variants.includes(gauge.variant) ? kind.variants : [gauge.variant, ...kind.variants];
  const units = unitsForField(gauge.value.field);
  const showField = traits.valued && !traits.map;
  const frame = currentFrame();
  return (
    <Section title="Gauge">
      {several ? (
        <FormRow label="Style">
          <Select value={gauge.variant} label="Style" options={variants.map((v) => ({ value: v, label: VARIANT_LABELS[v] ?? v }))}
            onChange={(v) => edit('variant', (c) => applyVariant(c, v, frame.height / frame.width))} />
        </FormRow>
      ) : null}
      {showField ? (
        <FormRow label="Field">
          <Select value={gauge.value.field} label="Field" options={fieldOptions(gauge.variant, gauge.value.field, source?.track)}
            onChange={(f) => edit('field', (c) => applyField(c, f, frame.unitSystem, zoneRangeFor(f, source?.track)))} />
        </FormRow>
      ) : null}
      {showField && units.length > 1 ? (
        <FormRow label="Unit">
          <Select value={findUnit(gauge.value.field, gauge.value.unit).token} label="Unit"
            options={units.map((u) => ({ value: u.token, label: u.label }))}
            onChange={(token) => edit('unit', (c) => {
              const from = findUnit(c.value.field, c.value.unit);
              c.value.decimals = convertDecimals(c.value.decimals, from, findUnit(c.value.field, token));
              c.value.unit = token;
            })} />
        </FormRow>
      ) : null}
      {traits.valued ? <TotalsBox /> : null}
      {traits.valued ? <TimeZoneRow /> : null}
      {gauge.variant === 'climbProfile' ? (
        <FormRow label="Look-ahead" hint="Distance of road shown ahead of the rider">
          <NumberInput value={gauge.value.lookaheadM} allowEmpty min={0} placeholder="2000" suffix="m" label="Look-ahead"
            onChange={(v) => edit('lookahead', (c) => {
              if (v === undefined || v === 0) delete c.value.lookaheadM;
              else c.value.lookaheadM = v;
            })} />
        </FormRow>
      ) : null}
      {showField ? <SourceRow /> : null}
    </Section>
  );
}

