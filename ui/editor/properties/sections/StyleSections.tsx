// Bar, line and backplate.
import { ColorInput, FormRow, Section, Slider } from '../../../app/controls';
import { DRAWER_COLOR } from '../../../gauges';
import type { GaugeTraits } from '../capabilities';
import { useGaugeEdit } from '../editContext';
import { FillRow, PercentSlider, ShapeRows, fillColor } from './common';

export function BarSection({ traits }: { traits: GaugeTraits }) {
  const { gauge, edit } = useGaugeEdit();
  const bar = gauge.style.bar;
  if (traits.bar === 'accent') {
    return (
      <Section title="Bar">
        <FormRow label="Accent color">
          <ColorInput value={fillColor(bar.fill)} label="Accent color" onChange={(c2) => edit('barAccent', (c) => { c.style.bar.fill = { type: 'solid', color: c2 }; })} />
        </FormRow>
      </Section>
    );
  }
  return (
    <Section title="Bar">
      {gauge.variant !== 'lapDelta' ? <FillRow label="Fill" value={bar.fill} onChange={(f) => edit('barFill', (c) => { c.style.bar.fill = f; })} /> : null}
      <FillRow label="Track" value={bar.track} onChange={(f) => edit('barTrack', (c) => { c.style.bar.track = f; })} />
      {traits.bar !== 'colors' ? (
        <PercentSlider label="Thickness" value={bar.thickness} min={0.05} max={0.8} def={0.25} onChange={(n) => edit('barThickness', (c) => { c.style.bar.thickness = n; })} />
      ) : null}
      {traits.bar === 'full' ? (
        <PercentSlider label="Rounding" value={bar.cornerRadius} min={0} max={1} def={1} onChange={(n) => edit('barRounding', (c) => { c.style.bar.cornerRadius = n; })} />
      ) : null}
      {gauge.variant === 'valueInRange' ? (
        <PercentSlider label="Marker size" value={bar.markerSize} min={0} max={1} def={0.5} onChange={(n) => edit('barMarker', (c) => { c.style.bar.markerSize = n; })} />
      ) : null}
    </Section>
  );
}

export function LineSection({ traits }: { traits: GaugeTraits }) {
  const { gauge, edit } = useGaugeEdit();
  return (
    <Section title="Line">
      <FormRow label="Width">
        <Slider value={gauge.style.path.width} min={1} max={10} step={0.5} defaultValue={3} label="Width"
          onChange={(n) => edit('lineWidth', (c) => { c.style.path.width = n; })} />
      </FormRow>
      {traits.path === 'full' ? <FillRow label="Stroke" value={gauge.style.path.fill} onChange={(f) => edit('lineFill', (c) => { c.style.path.fill = f; })} /> : null}
    </Section>
  );
}

export function BackplateSection({ traits }: { traits: GaugeTraits }) {
  const { gauge, edit } = useGaugeEdit();
  const on = !!gauge.style.background;
  return (
    <Section title="Backplate" toggle={{
      value: on, label: 'Show backplate',
      onChange: (v) => edit('backplate', (c) => { c.style.background = v ? { type: 'solid', color: DRAWER_COLOR } : null; }),
    }}>
      {on ? (
        <>
          <FillRow label="Fill" value={gauge.style.background} onChange={(f) => edit('backplateFill', (c) => { c.style.background = f; })} />
          {!traits.map ? <ShapeRows k="backplate" /> : null}
        </>
      ) : null}
    </Section>
  );
}
