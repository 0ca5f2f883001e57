// The inspector for one gauge: its header with actions, then the sections
// its kind, variant and field call for.
import { useEffect, useMemo, useState } from 'react';
import { Check, Copy, Download, Eye, EyeOff, Library, Lock, LockOpen, SendToBack, BringToFront, Trash2 } from 'lucide-react';
import { saveGauge, saveTextFile } from '../../app/commands';
import { pickGaugePresetSavePath } from '../../app/dialogs';
import { IconButton, InlineAlert } from '../../app/controls';
import { type Gauge, currentFrame, useAppStore } from '../../app/store';
import { VARIANT_LABELS, gaugeKindDef, gaugePresetJson } from '../../gauges';
import { sourceFor } from '../../gauges/render';
import { gaugeTraits } from './capabilities';
import { GaugeEditContext, type GaugeEditing } from './editContext';
import { backZ, duplicateGauge, exportFileName, frontZ, libraryEntry } from './logic/gaugeActions';
import { OverflowMenu } from './OverflowMenu';
import { CustomSection } from './sections/CustomSection';
import { GaugeSection } from './sections/GaugeSection';
import { IconSection } from './sections/IconSection';
import { MapSection, MarkerSection, RouteSection } from './sections/MapSections';
import { MotionSection } from './sections/MotionSection';
import { ImageSection, LocationSection } from './sections/PlaceImageSections';
import { BackplateSection, BarSection, LineSection } from './sections/StyleSections';
import { TitleSection, UnitSection, ValueSection } from './sections/TextSections';
import { TransformSection } from './sections/TransformSection';
import { ZonesSection } from './sections/ZonesSection';

const store = useAppStore;
const SAVED_TICK_MS = 1400;
const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

interface Notice {
  title: string;
  detail?: string;
}

function Header({ gauge, setNotice }: { gauge: Gauge; setNotice: (n: Notice | null) => void }) {
  const [saved, setSaved] = useState(false);
  useEffect(() => {
    if (!saved) return;
    const timer = setTimeout(() => setSaved(false), SAVED_TICK_MS);
    return () => clearTimeout(timer);
  }, [saved]);
  const kind = gaugeKindDef(gauge.kind);
  const s = store.getState();
  const setZ = (z: number | null) => z !== null && s.patchGaugeDeep(gauge.id, (c) => { c.layout.z = z; }, `${gauge.id}:z`);
  const items = [
    { label: 'Bring to front', icon: <BringToFront size={14} aria-hidden="true" />, action: () => setZ(frontZ(store.getState().gauges, gauge.id)) },
    { label: 'Send to back', icon: <SendToBack size={14} aria-hidden="true" />, action: () => setZ(backZ(store.getState().gauges, gauge.id)) },
    {
      label: 'Duplicate', icon: <Copy size={14} aria-hidden="true" />,
      action: () => store.getState().addGauge(duplicateGauge(store.getState().gauges, gauge)),
    },
    {
      label: 'Export gauge…', icon: <Download size={14} aria-hidden="true" />,
      action: async () => {
        try {
          const path = await pickGaugePresetSavePath(exportFileName(gauge));
          if (!path) return;
          const json = gaugePresetJson(gauge, currentFrame());
          if (!json.ok) throw new Error(json.error);
          await saveTextFile(path, json.value);
        } catch (e) {
          setNotice({ title: "Couldn't export this gauge", detail: message(e) });
        }
      },
    },
    {
      label: 'Save to library', icon: <Library size={14} aria-hidden="true" />,
      action: async () => {
        const entry = libraryEntry(gauge, currentFrame());
        try {
          await saveGauge(entry);
          const st = store.getState();
          st.setLibrary([...st.library, entry]);
          setSaved(true);
        } catch (e) {
          setNotice({ title: "Couldn't save to library", detail: message(e) });
        }
      },
    },
  ];
  return (
    <header className="insp-header">
      <input className="insp-title" value={gauge.title} placeholder={kind.label} aria-label="Gauge title"
        title="Gauge title — also the label drawn on the gauge"
        onChange={(e) => store.getState().patchGaugeDeep(gauge.id, (c) => { c.title = e.target.value; }, `${gauge.id}:title`)} />
      <div className="insp-subtitle">
        {kind.label}{kind.variants.length > 1 ? ` · ${VARIANT_LABELS[gauge.variant] ?? gauge.variant}` : ''}
        {saved ? <span className="insp-saved"><Check size={12} aria-hidden="true" /> Saved to library</span> : null}
      </div>
      <div className="insp-header-actions">
        <IconButton label="Visible" pressed={gauge.visible}
          onClick={() => store.getState().patchGaugeDeep(gauge.id, (c) => { c.visible = !c.visible; }, `${gauge.id}:visible`)}>
          {gauge.visible ? <Eye size={14} aria-hidden="true" /> : <EyeOff size={14} aria-hidden="true" />}
        </IconButton>
        <IconButton label="Lock position" pressed={gauge.layout.locked}
          onClick={() => store.getState().patchGaugeDeep(gauge.id, (c) => { c.layout.locked = !c.layout.locked; }, `${gauge.id}:lock`)}>
          {gauge.layout.locked ? <Lock size={14} aria-hidden="true" /> : <LockOpen size={14} aria-hidden="true" />}
        </IconButton>
        <IconButton label="Delete gauge" shortcut="Del" danger onClick={() => store.getState().removeGauge(gauge.id)}>
          <Trash2 size={14} aria-hidden="true" />
        </IconButton>
        <OverflowMenu items={items.map((i) => ({ ...i, action: () => void i.action() }))} />
      </div>
    </header>
  );
}

export function GaugeInspector() {
  const gauge = useAppStore((s) => s.gauges.find((g) => g.id === s.selectedId));
  const sources = useAppStore((s) => s.sources);
  const [notice, setNotice] = useState<Notice | null>(null);
  const editing = useMemo<GaugeEditing | null>(() => (gauge ? {
    gauge,
    source: sourceFor(sources, gauge),
    edit: (key, change) => store.getState().patchGaugeDeep(gauge.id, change, `${gauge.id}:${key}`),
    notify: (title, detail) => setNotice({ title, detail }),
  } : null), [gauge, sources]);
  if (!gauge || !editing) {
    return <p className="insp-empty">Select a gauge on the canvas to edit its data, style, and layout.</p>;
  }
  const t = gaugeTraits(gauge);
  const v = gauge.variant;
  return (
    <GaugeEditContext.Provider value={editing}>
      <div className="insp">
        <Header gauge={gauge} setNotice={setNotice} />
        {notice ? <InlineAlert title={notice.title} detail={notice.detail} onDismiss={() => setNotice(null)} /> : null}
        <CustomSection />
        <GaugeSection traits={t} />
        {v === 'image' ? <ImageSection /> : null}
        {v === 'place' ? <LocationSection /> : null}
        {t.map ? <><MapSection /><RouteSection /><MarkerSection /></> : null}
        {t.valueText && v !== 'image' ? <ValueSection /> : null}
        {t.unit && !t.textual ? <UnitSection /> : null}
        {!t.textual && v !== 'climbProfile' ? <TitleSection /> : null}
        {t.icon && !t.map ? <IconSection /> : null}
        {t.zoned ? <ZonesSection /> : null}
        {t.bar === 'full' || t.bar === 'ring' || t.bar === 'colors' || t.bar === 'accent' ? <BarSection traits={t} /> : null}
        {t.path !== 'none' && !t.map ? <LineSection traits={t} /> : null}
        <BackplateSection traits={t} />
        <MotionSection traits={t} />
        <TransformSection />
      </div>
    </GaugeEditContext.Provider>
  );
}
