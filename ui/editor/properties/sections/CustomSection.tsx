// A custom gauge's accent, track and the settings its definition declares.
import { ColorInput, FormRow, Section, Select, Slider, Toggle } from '../../../app/controls';
import type { ConfigItem, CustomGauge } from '../../../gauges';
import { useGaugeEdit } from '../editContext';
import { fillColor } from './common';

function ConfigRow({ item }: { item: ConfigItem }) {
  const { gauge, edit } = useGaugeEdit();
  const value = gauge.config && item.key in gauge.config ? gauge.config[item.key] : item.default;
  const set = (v: unknown) => edit(`config:${item.key}`, (c) => { c.config = { ...c.config, [item.key]: v }; });
  if (item.type === 'number') {
    const min = item.min ?? 0;
    const max = item.max ?? 1;
    return (
      <FormRow label={item.label}>
        <Slider value={typeof value === 'number' ? value : min} min={min} max={max} step={item.step ?? 0.01} label={item.label}
          defaultValue={typeof item.default === 'number' ? item.default : undefined} onChange={set} />
      </FormRow>
    );
  }
  if (item.type === 'color') {
    return <FormRow label={item.label}><ColorInput value={typeof value === 'string' ? value : '#ffffff'} label={item.label} onChange={set} /></FormRow>;
  }
  if (item.type === 'toggle') return <FormRow label={item.label}><Toggle value={value === true} label={item.label} onChange={set} /></FormRow>;
  const options = (item.options ?? []).map((o) => ({ value: String(o.value), label: String(o.label ?? o.value) }));
  return (
    <FormRow label={item.label}>
      <Select value={String(value ?? options[0]?.value ?? '')} options={options} label={item.label}
        onChange={(v) => set(item.options?.find((o) => String(o.value) === v)?.value ?? v)} />
    </FormRow>
  );
}

export function CustomSection() {
  const { gauge, edit } = useGaugeEdit();
  const def = gauge.custom as CustomGauge | undefined;
  if (gauge.variant !== 'custom' || !def) return null;
  const items = Array.isArray(def.config) ? def.config : [];
  return (
    <Section title={def.name || 'Custom gauge'}>
      {def.author ? <p className="insp-hint">{`by ${def.author}`}</p> : null}
      <FormRow label="Accent">
        <ColorInput value={gauge.style.icon.color} label="Accent" onChange={(v) => edit('accent', (c) => { c.style.icon.color = v; })} />
      </FormRow>
      <FormRow label="Track">
        <ColorInput value={fillColor(gauge.style.bar.track)} label="Track" onChange={(v) => edit('track', (c) => { c.style.bar.track = { type: 'solid', color: v }; })} />
      </FormRow>
      {items.length ? items.map((item) => <ConfigRow key={item.key} item={item} />) : <p className="insp-hint">No adjustable settings.</p>}
    </Section>
  );
}
