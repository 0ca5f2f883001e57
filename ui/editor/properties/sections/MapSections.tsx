// Map gauges: basemap, shape, look-ahead and smoothing; the route line; the marker.
import { ColorInput, FormRow, Section, Select, Slider } from '../../../app/controls';
import type { GradientField, MapStyle } from '../../../app/store';
import { CartoKeyField } from '../../../app/settings/CartoKeyField';
import { useGaugeEdit } from '../editContext';
import { FillRow, LookaheadRow, PercentSlider, ShapeRows } from './common';
import { SourceRow } from './GaugeSection';
import { IconChooser } from './IconSection';

const smoothingText = (v: number) => (v === 0 ? 'off' : String(Math.round(v)));

export function MapSection() {
  const { gauge, edit } = useGaugeEdit();
  const v = gauge.variant;
  const style = gauge.value.mapStyle ?? 'osmDark';
  return (
    <Section title="Map">
      {v !== 'pathRadar' ? (
        <FormRow label="Basemap">
          <Select value={style} label="Basemap"
            options={[
              { value: 'osmDark', label: 'OSM Dark' }, { value: 'osmLight', label: 'OSM Light' }, { value: 'osm', label: 'OpenStreetMap' },
              { value: 'satellite', label: 'Satellite' }, { value: 'cartoDark', label: 'CARTO Dark' }, { value: 'cartoLight', label: 'CARTO Light' },
              { value: 'none', label: v === 'path3d' ? 'None (dark ground)' : 'Vector (offline)' },
            ]}
            onChange={(m) => edit('mapStyle', (c) => { c.value.mapStyle = m as MapStyle; })} />
        </FormRow>
      ) : null}
      {v !== 'pathRadar' && (style === 'cartoDark' || style === 'cartoLight') ? (
        <CartoKeyField fallback={style === 'cartoDark' ? 'OSM Dark' : 'OSM Light'} />
      ) : null}
      {v !== 'pathRadar' && style === 'satellite' ? (
        <p className="insp-hint">US only (USGS imagery). Outside the US the map is a plain background.</p>
      ) : null}
      <ShapeRows k="map" />
      {v === 'path3d' ? <LookaheadRow label="Look-ahead" hint="How far ahead the camera looks — empty = auto" placeholder="auto" /> : null}
      {v === 'pathRadar' ? <LookaheadRow label="Range" hint="Radius of road shown — empty = auto from speed" placeholder="auto" /> : null}
      {v === 'path3d' || v === 'pathRadar' ? (
        <FormRow label={v === 'path3d' ? 'Camera smoothing' : 'Heading smoothing'}>
          <Slider value={gauge.value.smoothing ?? 3} min={0} max={30} step={1} defaultValue={3} format={smoothingText}
            label={v === 'path3d' ? 'Camera smoothing' : 'Heading smoothing'}
            onChange={(n) => edit('smoothing', (c) => { c.value.smoothing = n; })} />
        </FormRow>
      ) : null}
      <SourceRow />
    </Section>
  );
}

export function RouteSection() {
  const { gauge, edit } = useGaugeEdit();
  const by = gauge.value.gradientField ?? 'none';
  return (
    <Section title="Route">
      <FormRow label="Width">
        <Slider value={gauge.style.path.width} min={1} max={10} step={0.5} defaultValue={3} label="Width"
          onChange={(n) => edit('pathWidth', (c) => { c.style.path.width = n; })} />
      </FormRow>
      <FormRow label="Color by">
        <Select value={by} label="Color by"
          options={[{ value: 'none', label: 'Single color' }, { value: 'speed', label: 'Speed' }, { value: 'ele', label: 'Elevation' }]}
          onChange={(f) => edit('gradientField', (c) => { c.value.gradientField = f as GradientField; })} />
      </FormRow>
      {by === 'none'
        ? <FillRow label="Color" value={gauge.style.path.fill} onChange={(f) => edit('pathFill', (c) => { c.style.path.fill = f; })} />
        : <p className="insp-hint">{`Ramp by ${by === 'ele' ? 'elevation' : 'speed'}`}</p>}
    </Section>
  );
}

export function MarkerSection() {
  const { gauge, edit } = useGaugeEdit();
  if (gauge.variant !== 'path3d') {
    return (
      <Section title="Marker">
        <FormRow label="Color">
          <ColorInput value={gauge.style.value.color} label="Color" onChange={(v) => edit('markerColor', (c) => { c.style.value.color = v; })} />
        </FormRow>
      </Section>
    );
  }
  const source = gauge.style.icon.source;
  return (
    <Section title="Marker">
      <FormRow label="Icon">
        <Select value={source} label="Icon"
          options={[{ value: 'none', label: 'Default chevron' }, { value: 'builtin', label: 'Built-in icon' }, { value: 'custom', label: 'Custom image' }]}
          onChange={(v) => edit('iconSource', (c) => { c.style.icon.source = v as 'none' | 'builtin' | 'custom'; })} />
      </FormRow>
      <IconChooser />
      {source === 'none' && (gauge.value.gradientField ?? 'none') !== 'none' ? (
        <FormRow label="Color">
          <ColorInput value={gauge.style.path.markerColor ?? '#ffffff'} label="Color"
            onChange={(v) => edit('markerColor', (c) => { c.style.path.markerColor = v; })} />
        </FormRow>
      ) : null}
      <PercentSlider label="Size" value={gauge.style.icon.size} min={0.15} max={1.2} def={0.46}
        onChange={(n) => edit('iconSize', (c) => { c.style.icon.size = n; })} />
    </Section>
  );
}
