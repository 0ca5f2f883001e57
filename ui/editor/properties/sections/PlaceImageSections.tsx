// The image gauge's picture and the location gauge's update distance.
import { FormRow, NumberInput, Section } from '../../../app/controls';
import { useGaugeEdit } from '../editContext';
import { SourceRow } from './GaugeSection';
import { ImageField } from './ImageField';

export function ImageSection() {
  const { gauge, edit } = useGaugeEdit();
  return (
    <Section title="Image">
      <ImageField label="Image" value={gauge.imageRef} onChange={(url) => edit('image', (c) => {
        if (url) c.imageRef = url;
        else delete c.imageRef;
      })} />
    </Section>
  );
}

export function LocationSection() {
  const { gauge, edit } = useGaugeEdit();
  return (
    <Section title="Location">
      <FormRow label="Update every">
        <NumberInput value={gauge.value.placeEveryM ?? 200} min={20} max={2000} step={10} suffix="m" commitOnBlur label="Update every"
          onChange={(v) => edit('placeEvery', (c) => { c.value.placeEveryM = Math.min(2000, Math.max(20, v ?? 200)); })} />
      </FormRow>
      <SourceRow />
    </Section>
  );
}
