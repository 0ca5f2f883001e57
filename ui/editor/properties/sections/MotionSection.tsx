// "Data & motion": range, decimals, sampling, easing and digit roll.
import { AdvancedSection, FormRow, NumberInput, RangeInput, Section, SegmentedControl, Select, Slider, Toggle } from '../../../app/controls';
import { DEFAULT_RESPONSE, type Response } from '../../../app/store';
import { findUnit } from '../../../telemetry/units';
import type { GaugeTraits } from '../capabilities';
import { percent, useGaugeEdit } from '../editContext';
import { rangeFromDisplay, rangeToDisplay } from '../logic/range';

const INFO = 'Sampling picks how readings between samples are read. Easing glides bars, needles and numbers to each new reading instead of snapping — Spring can overshoot and settle. Digit roll spins each changing digit like an odometer.';

export function motionRows(g: { variant: string; value: { field: string } }, t: GaugeTraits) {
  const range = t.range && !t.zoned;
  const decimals = t.valueText && !t.textual && !t.pace && g.value.field !== 'time' && !t.zoned && g.variant !== 'place';
  return { range, decimals, sampling: t.sampling, easing: t.easing, digitRoll: t.digitRoll };
}

export function MotionSection({ traits }: { traits: GaugeTraits }) {
  const { gauge, edit } = useGaugeEdit();
  const rows = motionRows(gauge, traits);
  if (traits.map || !Object.values(rows).some(Boolean)) return null;
  const unit = findUnit(gauge.value.field, gauge.value.unit);
  const [lo, hi] = rangeToDisplay(gauge.value.min, gauge.value.max, unit);
  const mode = gauge.value.smoothing > 0 ? 'smoothed' : gauge.value.interpolate === false ? 'nearest' : 'linear';
  const anim: Response = { ...DEFAULT_RESPONSE, ...gauge.value.animation };
  const setAnim = (key: string, patch: Partial<Response>) => edit(key, (c) => { c.value.animation = { ...DEFAULT_RESPONSE, ...c.value.animation, ...patch }; });
  return (
    <Section title="Data & motion" collapsible defaultOpen={false} id="inspector.motion" info={INFO}>
      {rows.range ? (
        <FormRow label={`Range${unit.label ? ` (${unit.label})` : ''}`} hint="Gauge scale — leave empty for auto">
          <RangeInput min={lo} max={hi} pace={unit.pace} unit={unit.label}
            onChange={(a, b) => edit('range', (c) => {
              const [min, max] = rangeFromDisplay(a, b, unit);
              if (min === undefined) delete c.value.min;
              else c.value.min = min;
              if (max === undefined) delete c.value.max;
              else c.value.max = max;
            })} />
        </FormRow>
      ) : null}
      {rows.decimals ? (
        <FormRow label="Decimals">
          <NumberInput value={gauge.value.decimals} min={0} max={4} step={1} label="Decimals"
            onChange={(n) => edit('decimals', (c) => { c.value.decimals = Math.round(Math.min(4, Math.max(0, n ?? 0))); })} />
        </FormRow>
      ) : null}
      {rows.sampling ? (
        <>
          <FormRow label="Sampling">
            <SegmentedControl value={mode} label="Sampling"
              options={[{ value: 'nearest', label: 'Nearest' }, { value: 'linear', label: 'Linear' }, { value: 'smoothed', label: 'Smoothed' }]}
              onChange={(m) => edit('sampling', (c) => {
                if (m === 'nearest') Object.assign(c.value, { smoothing: 0, interpolate: false });
                else if (m === 'linear') Object.assign(c.value, { smoothing: 0, interpolate: true });
                else c.value.smoothing = c.value.smoothing > 0 ? c.value.smoothing : 3;
              })} />
          </FormRow>
          {mode === 'smoothed' ? (
            <FormRow label="Smoothing samples each side" hint="Samples averaged each side of the current one (N = 3 averages 7)">
              <NumberInput value={gauge.value.smoothing} min={1} max={30} step={1} suffix="±smp" label="Smoothing samples each side"
                onChange={(n) => edit('smoothingN', (c) => { c.value.smoothing = Math.round(Math.min(30, Math.max(1, n ?? 1))); })} />
            </FormRow>
          ) : null}
        </>
      ) : null}
      {rows.easing ? (
        <>
          <FormRow label="Easing">
            <Select value={anim.type} label="Easing"
              options={[{ value: 'none', label: 'None (snap)' }, { value: 'smooth', label: 'Smooth glide' }, { value: 'spring', label: 'Spring' }]}
              onChange={(t) => setAnim('easing', { type: t as Response['type'] })} />
          </FormRow>
          {anim.type === 'smooth' ? (
            <FormRow label="Response">
              <Slider value={anim.responseSec} min={0.05} max={2} step={0.05} defaultValue={0.35} format={(v) => `${v.toFixed(2)}s`} label="Response"
                onChange={(v) => setAnim('response', { responseSec: v })} />
            </FormRow>
          ) : null}
          {anim.type === 'spring' ? (
            <>
              <FormRow label="Speed">
                <Slider value={anim.springFreq} min={0.3} max={6} step={0.1} defaultValue={2} format={(v) => `${v.toFixed(1)}Hz`} label="Speed"
                  onChange={(v) => setAnim('springFreq', { springFreq: v })} />
              </FormRow>
              <FormRow label="Bounce">
                <Slider value={1 - anim.springDamping} min={0} max={0.95} step={0.05} defaultValue={0.5} format={percent} scale={100} label="Bounce"
                  onChange={(v) => setAnim('bounce', { springDamping: 1 - v })} />
              </FormRow>
            </>
          ) : null}
        </>
      ) : null}
      {rows.digitRoll ? (
        <>
          <FormRow label="Digit roll">
            <Toggle value={anim.motion} label="Digit roll" onChange={(v) => setAnim('digitRoll', { motion: v })} />
          </FormRow>
          {anim.motion ? (
            <AdvancedSection id="inspector.digitRoll">
              <FormRow label="Motion blur">
                <Slider value={anim.motionBlur} min={0} max={1} step={0.01} defaultValue={0.5} format={percent} scale={100} label="Motion blur"
                  onChange={(v) => setAnim('motionBlur', { motionBlur: v })} />
              </FormRow>
            </AdvancedSection>
          ) : null}
        </>
      ) : null}
    </Section>
  );
}
