// The project panel: frame and rate, motion defaults and the look.
import { useState } from 'react';
import { ColorInput, FormRow, NumberInput, Section, SegmentedControl, Select, Slider, Toggle } from '../../app/controls';
import { errorText } from '../../app/commandTypes';
import { pickFontFile } from '../../app/dialogs';
import { showMessage } from '../../app/frame/topBarMessage';
import { type GaugeDefaults, type Look, type Response, deepClone, useAppStore } from '../../app/store';
import { collaborators } from '../../app/store/collaborators';
import { loadFontFile, loadedFontFamilies } from './fonts';
import { FRAME_SIZE_OPTIONS, STANDARD_FRAME_RATES } from './projectSettings';
import { baseName } from '../../app/pathName';

type Smoothing = 'off' | 'blend' | 'smooth';

export function smoothingChoice(d: Pick<GaugeDefaults, 'smoothing' | 'interpolate'>): Smoothing {
  return d.smoothing > 0 ? 'smooth' : d.interpolate ? 'blend' : 'off';
}

const FONT_CHOICES = [
  { value: 'Inter Variable', label: 'Inter' },
  { value: 'JetBrains Mono Variable', label: 'JetBrains Mono' },
];

export function ProjectSettingsPanel() {
  const project = useAppStore((s) => s.project);
  const exporting = useAppStore((s) => s.exporting.active);
  const [, refresh] = useState(0);
  const s = () => useAppStore.getState();
  const { defaults, look } = project;
  const setDefaults = (patch: Partial<GaugeDefaults>, key?: string) => s().setProject({ defaults: { ...defaults, ...patch } }, key);
  const setAnim = (patch: Partial<Response>, key?: string) => setDefaults({ animation: { ...defaults.animation, ...patch } }, key);
  const setLook = (patch: Partial<Look>, key?: string) => s().setProject({ look: { ...look, ...patch } }, key);
  const frameValue = `${project.resolution.width}x${project.resolution.height}`;
  const frameOptions = FRAME_SIZE_OPTIONS.some((o) => o.value === frameValue)
    ? FRAME_SIZE_OPTIONS
    : [...FRAME_SIZE_OPTIONS, { value: frameValue, label: `${project.resolution.width}×${project.resolution.height}`, width: 0, height: 0 }];
  const rateOptions = STANDARD_FRAME_RATES.includes(project.fps) ? STANDARD_FRAME_RATES : [...STANDARD_FRAME_RATES, project.fps];
  const fonts = [...FONT_CHOICES, ...loadedFontFamilies().map((f) => ({ value: f, label: f }))];

  const applyLookToGauges = () => {
    const next = s().gauges.map((g) => {
      const copy = deepClone(g);
      collaborators.applyLook(copy.style, look, copy.variant);
      if (!collaborators.untitledKinds.has(copy.kind)) copy.showTitle = defaults.showTitle;
      return copy;
    });
    s().setGauges(next);
  };
  const applyMotionToGauges = () => {
    s().setGauges(s().gauges.map((g) => {
      const copy = deepClone(g);
      collaborators.applyValueDefaults(copy.value, defaults);
      return copy;
    }));
  };
  const importFont = async () => {
    let path: string | null = null;
    try {
      path = await pickFontFile();
      if (!path) return;
      await loadFontFile(path);
      const listed = s().project.fontPaths ?? [];
      if (!listed.includes(path)) s().setProject({ fontPaths: [...listed, path] });
      refresh((n) => n + 1);
    } catch (error) {
      showMessage(`Couldn't load ${path ? baseName(path) : 'the font picker'}`, true, errorText(error));
    }
  };

  return (
    <div className="project-panel">
      <Section title="Canvas">
        <fieldset disabled={exporting} className="plain-fieldset">
          <FormRow label="Frame size">
            <Select value={frameValue} options={frameOptions.map((o) => ({ value: o.value, label: o.label }))}
              onChange={(v) => {
                const [width, height] = v.split('x').map(Number);
                s().setProject({ resolution: { width, height } });
                s().setExportSettings({ width, height });
              }} />
          </FormRow>
          <FormRow label="Frame rate">
            <Select value={String(project.fps)} options={rateOptions.map((r) => ({ value: String(r), label: `${r} fps` }))}
              onChange={(v) => {
                s().setProject({ fps: Number(v) });
                s().setExportSettings({ fps: Number(v) });
              }} />
          </FormRow>
          <FormRow label="Units">
            <SegmentedControl value={project.unitSystem} onChange={(v) => s().setProject({ unitSystem: v })}
              options={[{ value: 'metric', label: 'Metric (km, m)' }, { value: 'imperial', label: 'Imperial (mi, ft)' }]} />
          </FormRow>
        </fieldset>
      </Section>
      <Section title="Motion">
        <FormRow label="Smoothing">
          <SegmentedControl<Smoothing> value={smoothingChoice(defaults)}
            options={[{ value: 'off', label: 'Off (raw)' }, { value: 'blend', label: 'Blend samples' }, { value: 'smooth', label: 'Smooth' }]}
            onChange={(v) => setDefaults(v === 'off' ? { smoothing: 0, interpolate: false } : v === 'blend'
              ? { smoothing: 0, interpolate: true } : { smoothing: defaults.smoothing > 0 ? defaults.smoothing : 3 })} />
        </FormRow>
        {defaults.smoothing > 0 ? (
          <FormRow label="Window" hint="Samples averaged each side of the current one (3 averages 7)">
            <NumberInput value={defaults.smoothing} min={1} max={30} step={1} suffix="samples each side"
              onChange={(v) => v !== undefined && setDefaults({ smoothing: Math.min(30, Math.max(1, Math.round(v))) }, 'defaults.smoothing')} />
          </FormRow>
        ) : null}
        <FormRow label="Animation">
          <SegmentedControl<Response['type']> value={defaults.animation.type}
            options={[{ value: 'none', label: 'None (snap)' }, { value: 'smooth', label: 'Smooth glide' }, { value: 'spring', label: 'Spring' }]}
            onChange={(v) => setAnim({ type: v })} />
        </FormRow>
        {defaults.animation.type === 'smooth' ? (
          <FormRow label="Response">
            <Slider value={defaults.animation.responseSec} min={0.05} max={2} step={0.05} format={(v) => `${v.toFixed(2)}s`}
              onChange={(v) => setAnim({ responseSec: v }, 'anim.response')} />
          </FormRow>
        ) : null}
        {defaults.animation.type === 'spring' ? (
          <>
            <FormRow label="Speed">
              <Slider value={defaults.animation.springFreq} min={0.3} max={6} step={0.1} format={(v) => `${v.toFixed(1)} Hz`}
                onChange={(v) => setAnim({ springFreq: v }, 'anim.speed')} />
            </FormRow>
            <FormRow label="Bounce">
              <Slider value={1 - defaults.animation.springDamping} min={0} max={0.95} step={0.05} format={(v) => `${Math.round(v * 100)} %`}
                onChange={(v) => setAnim({ springDamping: 1 - v }, 'anim.bounce')} />
            </FormRow>
          </>
        ) : null}
        <FormRow label="Digit roll">
          <Toggle value={defaults.animation.motion} onChange={(v) => setAnim({ motion: v })} />
        </FormRow>
        {defaults.animation.motion ? (
          <FormRow label="↳ Motion blur">
            <Slider value={defaults.animation.motionBlur} min={0} max={1} step={0.05} defaultValue={0.5}
              format={(v) => `${Math.round(v * 100)} %`} onChange={(v) => setAnim({ motionBlur: v }, 'anim.blur')} />
          </FormRow>
        ) : null}
        <button type="button" className="link-btn" onClick={applyMotionToGauges}>Apply to existing gauges</button>
      </Section>
      <Section title="Look">
        <FormRow label="Accent"><ColorInput value={look.accent} onChange={(v) => setLook({ accent: v }, 'look.accent')} /></FormRow>
        <FormRow label="Titles"><Toggle value={defaults.showTitle} onChange={(v) => setDefaults({ showTitle: v })} /></FormRow>
        <FormRow label="Shadows"><Toggle value={look.shadows} onChange={(v) => setLook({ shadows: v })} /></FormRow>
        <FormRow label="Outline"><Toggle value={look.textOutline} onChange={(v) => setLook({ textOutline: v })} /></FormRow>
        <FormRow label="Backplate"><Toggle value={look.drawers} onChange={(v) => setLook({ drawers: v })} /></FormRow>
        <FormRow label="Value font"><Select value={look.valueFont} options={fonts} onChange={(v) => setLook({ valueFont: v })} /></FormRow>
        <FormRow label="Label font"><Select value={look.labelFont} options={fonts} onChange={(v) => setLook({ labelFont: v })} /></FormRow>
        <div className="button-row">
          <button type="button" className="link-btn" onClick={applyLookToGauges}>Apply to existing gauges</button>
          <button type="button" className="tl-btn" title="Add a TTF / OTF font to every font picker in this project" onClick={() => void importFont()}>
            Import font…
          </button>
        </div>
      </Section>
    </div>
  );
}
