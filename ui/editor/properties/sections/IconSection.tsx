// The icon: built-in glyphs in an 8-column radio group, or a custom image.
import { useRef } from 'react';
import { ColorInput, FormRow, Section, Select } from '../../../app/controls';
import { ICONS } from '../../../gauges';
import { useGaugeEdit } from '../editContext';
import { PercentSlider } from './common';
import { ImageField } from './ImageField';

const COLUMNS = 8;

// Each built-in icon as markup drawn in the current text colour.
export const ICON_MENU_ITEMS = ICONS.map((icon) => ({
  id: icon.id,
  label: icon.label,
  svg: icon.svg.replace(/fill="(#000|#000000|black)"/gi, 'fill="currentColor"').replace('<svg ', '<svg width="16" height="16" '),
}));

function IconGrid() {
  const { gauge, edit } = useGaugeEdit();
  const grid = useRef<HTMLDivElement>(null);
  const current = gauge.style.icon.id;
  const index = Math.max(0, ICON_MENU_ITEMS.findIndex((i) => i.id === current));
  const pick = (i: number) => {
    const item = ICON_MENU_ITEMS[(i + ICON_MENU_ITEMS.length) % ICON_MENU_ITEMS.length];
    edit('iconId', (c) => { c.style.icon.id = item.id; });
    grid.current?.querySelectorAll<HTMLElement>('[role="radio"]')[ICON_MENU_ITEMS.indexOf(item)]?.focus();
  };
  return (
    <div ref={grid} className="insp-icons" role="radiogroup" aria-label="Icon"
      onKeyDown={(e) => {
        const step = { ArrowRight: 1, ArrowLeft: -1, ArrowDown: COLUMNS, ArrowUp: -COLUMNS }[e.key];
        if (step === undefined) return;
        e.preventDefault();
        pick(index + step);
      }}>
      {ICON_MENU_ITEMS.map((item, i) => (
        <button key={item.id} type="button" role="radio" aria-checked={item.id === current} aria-label={item.label} title={item.label}
          tabIndex={i === index ? 0 : -1} className={`insp-icon${item.id === current ? ' is-on' : ''}`}
          onClick={() => pick(i)} dangerouslySetInnerHTML={{ __html: item.svg }} />
      ))}
    </div>
  );
}

export function IconChooser() {
  const { gauge, edit } = useGaugeEdit();
  const source = gauge.style.icon.source;
  if (source === 'builtin') {
    return (
      <>
        <IconGrid />
        <FormRow label="Tint">
          <ColorInput value={gauge.style.icon.color} label="Tint" onChange={(v) => edit('iconColor', (c) => { c.style.icon.color = v; })} />
        </FormRow>
      </>
    );
  }
  if (source === 'custom') {
    return <ImageField label="Image" value={gauge.style.icon.imageRef}
      onChange={(url) => edit('iconImage', (c) => {
        if (url) c.style.icon.imageRef = url;
        else delete c.style.icon.imageRef;
      })} />;
  }
  return null;
}

export function IconSection() {
  const { gauge, edit } = useGaugeEdit();
  return (
    <Section title="Icon">
      <FormRow label="Source">
        <Select value={gauge.style.icon.source} label="Source"
          options={[{ value: 'builtin', label: 'Built-in' }, { value: 'custom', label: 'Image' }, { value: 'none', label: 'None' }]}
          onChange={(v) => edit('iconSource', (c) => { c.style.icon.source = v as 'none' | 'builtin' | 'custom'; })} />
      </FormRow>
      <IconChooser />
      {gauge.style.icon.source === 'builtin' ? (
        <PercentSlider label="Size" value={gauge.style.icon.size} min={0.2} max={1} def={0.46}
          onChange={(n) => edit('iconSize', (c) => { c.style.icon.size = n; })} />
      ) : null}
    </Section>
  );
}
