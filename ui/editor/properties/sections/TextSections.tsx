// Value text, unit label and title.
import { AdvancedSection, ColorInput, FormRow, NumberInput, Section, Select, Slider, TextInput, Toggle } from '../../../app/controls';
import type { UnitStyle } from '../../../app/store';
import { DEFAULT_VALUE_OUTLINE } from '../../../gauges';
import { useGaugeEdit } from '../editContext';
import { FontRows, PercentSlider } from './common';

const OFFSET_VARIANTS = new Set(['mini', 'circular', 'arcDial', 'needleDial', 'glowingDial', 'sportDial', 'powerRing']);
const DEFAULT_UNIT_STYLE: UnitStyle = { show: true, placement: 'inline', offsetX: 0, offsetY: 0, size: 0.45 };

export function ValueSection() {
  const { gauge, edit } = useGaugeEdit();
  const isText = gauge.variant === 'text';
  const v = gauge.style.value;
  const body = (
    <>
      {isText ? (
        <FormRow label="Text">
          <TextInput value={gauge.text ?? ''} rows={2} label="Text" onChange={(t) => edit('text', (c) => { c.text = t; })} />
        </FormRow>
      ) : null}
      <FontRows family={v.family} weight={v.weight}
        onFamily={(f) => edit('valueFamily', (c) => { c.style.value.family = f; })}
        onWeight={(w) => edit('valueWeight', (c) => { c.style.value.weight = w; })} />
      {gauge.variant !== 'custom' ? (
        <PercentSlider label="Size" value={v.size} min={0.1} max={1} def={0.42} onChange={(n) => edit('valueSize', (c) => { c.style.value.size = n; })} />
      ) : null}
      <FormRow label="Color">
        <ColorInput value={v.color} alpha={false} label="Color" onChange={(col) => edit('valueColor', (c) => { c.style.value.color = col; })} />
      </FormRow>
      <FormRow label="Text outline">
        <Toggle value={!!v.outline} label="Text outline" onChange={(on) => edit('outline', (c) => {
          if (on) c.style.value.outline = { ...DEFAULT_VALUE_OUTLINE };
          else delete c.style.value.outline;
        })} />
      </FormRow>
      {v.outline ? (
        <>
          <FormRow label="Outline">
            <ColorInput value={v.outline.color} label="Outline color"
              onChange={(col) => edit('outlineColor', (c) => { if (c.style.value.outline) c.style.value.outline.color = col; })} />
          </FormRow>
          <AdvancedSection id="inspector.outline">
            <FormRow label="Outline width">
              <Slider value={v.outline.width} min={0.5} max={8} step={0.5} defaultValue={2} label="Outline width"
                onChange={(n) => edit('outlineWidth', (c) => { if (c.style.value.outline) c.style.value.outline.width = n; })} />
            </FormRow>
          </AdvancedSection>
        </>
      ) : null}
    </>
  );
  if (isText) return <Section title="Text style">{body}</Section>;
  return (
    <Section title="Value" toggle={{ value: v.show !== false, label: 'Show value', onChange: (on) => edit('valueShow', (c) => { c.style.value.show = on; }) }}>
      {body}
    </Section>
  );
}

export function UnitSection() {
  const { gauge, edit } = useGaugeEdit();
  const u = gauge.style.unit ?? DEFAULT_UNIT_STYLE;
  const patch = (key: string, change: (u: UnitStyle) => void) => edit(key, (c) => {
    c.style.unit = { ...DEFAULT_UNIT_STYLE, ...c.style.unit };
    change(c.style.unit);
  });
  const custom = gauge.variant === 'custom';
  return (
    <Section title="Unit label" toggle={{ value: u.show, label: 'Show unit label', onChange: (on) => patch('unitShow', (x) => { x.show = on; }) }}>
      {!custom && gauge.variant === 'mini' ? (
        <FormRow label="Placement">
          <Select value={u.placement} label="Placement" options={[{ value: 'inline', label: 'Beside' }, { value: 'below', label: 'Below' }]}
            onChange={(p) => patch('unitPlacement', (x) => { x.placement = p; })} />
        </FormRow>
      ) : null}
      {!custom ? (
        <AdvancedSection id="inspector.unit">
          <PercentSlider label="Size" value={u.size} min={0.2} max={1} def={0.45} onChange={(n) => patch('unitSize', (x) => { x.size = n; })} />
          {OFFSET_VARIANTS.has(gauge.variant) ? (
            <FormRow label="Offset">
              <span className="insp-pair">
                <NumberInput value={u.offsetX} step={0.01} label="Unit offset X" prefix="X" onChange={(n) => patch('unitOffsetX', (x) => { x.offsetX = n ?? 0; })} />
                <NumberInput value={u.offsetY} step={0.01} label="Unit offset Y" prefix="Y" onChange={(n) => patch('unitOffsetY', (x) => { x.offsetY = n ?? 0; })} />
              </span>
            </FormRow>
          ) : null}
        </AdvancedSection>
      ) : null}
    </Section>
  );
}

export function TitleSection() {
  const { gauge, edit } = useGaugeEdit();
  const l = gauge.style.label;
  return (
    <Section title="Title" toggle={{ value: gauge.showTitle, label: 'Show title', onChange: (on) => edit('showTitle', (c) => { c.showTitle = on; }) }}>
      {gauge.variant !== 'custom' ? (
        <>
          <FontRows family={l.family} onFamily={(f) => edit('labelFamily', (c) => { c.style.label.family = f; })} />
          <PercentSlider label="Size" value={l.size} min={0.06} max={0.5} def={0.16} onChange={(n) => edit('labelSize', (c) => { c.style.label.size = n; })} />
        </>
      ) : null}
      <FormRow label="Color">
        <ColorInput value={l.color} label="Color" onChange={(col) => edit('labelColor', (c) => { c.style.label.color = col; })} />
      </FormRow>
    </Section>
  );
}
