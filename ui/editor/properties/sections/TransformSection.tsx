// Position, size, rotation and opacity, typed in frame pixels.
import { FormRow, NumberInput, Section, Slider } from '../../../app/controls';
import { useAppStore } from '../../../app/store';
import { percent, useGaugeEdit } from '../editContext';
import { clampPosition, clampSizePx } from '../logic/range';

export function TransformSection() {
  const { gauge, edit } = useGaugeEdit();
  const res = useAppStore((s) => s.project.resolution);
  const l = gauge.layout;
  const locked = l.locked;
  const hint = locked ? 'Unlock to move or resize' : undefined;
  const px = (v: number, side: number) => Math.round(v * side);
  return (
    <Section title="Transform">
      <fieldset className="insp-fieldset" disabled={locked} title={hint}>
        <FormRow label="Position" hint={hint}>
          <span className="insp-pair">
            <NumberInput value={px(l.x, res.width)} step={1} prefix="X" label="X position (px)"
              onChange={(v) => v !== undefined && edit('x', (c) => { c.layout.x = clampPosition(v / res.width, c.layout.w); })} />
            <NumberInput value={px(l.y, res.height)} step={1} prefix="Y" label="Y position (px)"
              onChange={(v) => v !== undefined && edit('y', (c) => { c.layout.y = clampPosition(v / res.height, c.layout.h); })} />
          </span>
        </FormRow>
        <FormRow label="Size" hint={hint}>
          <span className="insp-pair">
            <NumberInput value={px(l.w, res.width)} step={1} prefix="W" label="Width (px)"
              onChange={(v) => v !== undefined && edit('w', (c) => {
                c.layout.w = clampSizePx(v, res.width) / res.width;
                c.layout.x = clampPosition(c.layout.x, c.layout.w);
              })} />
            <NumberInput value={px(l.h, res.height)} step={1} prefix="H" label="Height (px)"
              onChange={(v) => v !== undefined && edit('h', (c) => {
                c.layout.h = clampSizePx(v, res.height) / res.height;
                c.layout.y = clampPosition(c.layout.y, c.layout.h);
              })} />
          </span>
        </FormRow>
        <FormRow label="Rotation" hint={hint}>
          <NumberInput value={gauge.style.rotationDeg ?? 0} step={5} suffix="°" label="Rotation"
            onChange={(v) => edit('rotation', (c) => { c.style.rotationDeg = v ?? 0; })} />
        </FormRow>
      </fieldset>
      <FormRow label="Opacity">
        <Slider value={gauge.style.opacity ?? 1} min={0.05} max={1} step={0.01} defaultValue={1} format={percent} scale={100} label="Opacity"
          onChange={(v) => edit('opacity', (c) => { c.style.opacity = v; })} />
      </FormRow>
    </Section>
  );
}
