// The "Layout" section: starters, official looks and the user's own layouts,
// each applied in one undoable step.
import { Bike, Car, Copy, Footprints, PencilLine, PersonStanding, Trash2 } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { InlineAlert, MOD_KEY } from '../../app/controls';
import { confirmDialog } from '../../app/dialogs';
import { useAppStore } from '../../app/store';
import type { Profile } from '../../app/store/projectModel';
import { applyProfileFrom } from './applyProfile';
import { isProfileModified } from './baselines';
import { LOOK_ID_PREFIX } from './builtinLooks';
import { LooksCarousel } from './LooksCarousel';
import { builtinLayouts } from './loadProfiles';
import { LayoutNameField } from './LayoutNameField';
import {
  type ActionResult, deleteLayout, duplicateLayout, renameLayout, saveLayout, updateLayout,
} from './profileActions';

const STATUS_MS = 6000;

export const STARTER_LAYOUTS = [
  { label: 'Run', id: 'builtin.runner', Icon: Footprints },
  { label: 'Walk', id: 'builtin.walker', Icon: PersonStanding },
  { label: 'Bike', id: 'builtin.cyclist', Icon: Bike },
  { label: 'Drive', id: 'builtin.carMoto', Icon: Car },
] as const;

interface Status {
  message: string;
  undo: { gauges: unknown; sources: unknown; project: unknown } | null;
}

function useStatus() {
  const [status, setStatus] = useState<Status | null>(null);
  useEffect(() => {
    if (!status) return undefined;
    const timer = setTimeout(() => setStatus(null), STATUS_MS);
    return () => clearTimeout(timer);
  }, [status]);
  return [status, setStatus] as const;
}

export function ProfilesPanel() {
  const profiles = useAppStore((s) => s.profiles);
  const activeId = useAppStore((s) => s.activeProfileId);
  const gauges = useAppStore((s) => s.gauges);
  const sources = useAppStore((s) => s.sources);
  const project = useAppStore((s) => s.project);
  const [field, setField] = useState<'save' | 'rename' | null>(null);
  const [alert, setAlert] = useState<{ title: string; detail: string } | null>(null);
  const [status, setStatus] = useStatus();
  const busy = useRef(false);

  useEffect(() => {
    if (!profiles.some((p) => p.id === `${LOOK_ID_PREFIX}broadcast`)) {
      const saved = profiles.filter((p) => p.builtin !== true);
      useAppStore.getState().setProfiles([...builtinLayouts(), ...saved]);
    }
  }, [profiles]);

  const active = profiles.find((p) => p.id === activeId) ?? null;
  const modified = isProfileModified(activeId, gauges);
  const userLayouts = profiles.filter((p) => p.builtin !== true);
  const looks = profiles.filter((p) => p.id.startsWith(LOOK_ID_PREFIX));
  const activeUser = active && active.builtin !== true ? active : null;

  const run = async (action: () => Promise<ActionResult | null> | ActionResult | null) => {
    if (busy.current) return;
    busy.current = true;
    try {
      const result = await action();
      if (!result) return;
      if (result.ok) {
        setAlert(null);
        if (result.message) setStatus({ message: result.message, undo: null });
      } else {
        setAlert({ title: result.title, detail: result.detail });
      }
    } finally {
      busy.current = false;
    }
  };

  const apply = (profile: Profile) => void run(() => {
    applyProfileFrom(profile);
    setField(null);
    const s = useAppStore.getState();
    setStatus({ message: `Applied ${profile.name}`, undo: { gauges: s.gauges, sources: s.sources, project: s.project } });
    return null;
  });

  const undoOffered = status?.undo && status.undo.gauges === gauges && status.undo.sources === sources && status.undo.project === project;

  return (
    <section className="profiles-panel" aria-label="Layout">
      <h3>Layout</h3>
      <div className="starter-row" role="group" aria-label="Starter layouts">
        {STARTER_LAYOUTS.map(({ label, id, Icon }) => {
          const profile = profiles.find((p) => p.id === id);
          if (!profile) return null;
          const pressed = activeId === id;
          return (
            <button key={id} type="button" className="tl-btn starter" aria-pressed={pressed} aria-label={`${profile.name} starter`}
              title={pressed && modified ? `Reset to ${profile.name} starter` : `Apply ${profile.name} starter`}
              onClick={() => apply(profile)}>
              <Icon size={14} aria-hidden="true" /> {label}
            </button>
          );
        })}
      </div>
      <h4>Official looks</h4>
      <LooksCarousel looks={looks} activeId={activeId} modified={modified} unitSystem={project.unitSystem} onApply={apply} />
      <h4>My layouts</h4>
      <div className="my-layouts">
        <select className="tl-select" aria-label="My layouts" value={activeUser?.id ?? ''} disabled={userLayouts.length === 0}
          onChange={(e) => {
            const chosen = userLayouts.find((p) => p.id === e.target.value);
            if (chosen) apply(chosen);
          }}>
          <option value="" disabled>{userLayouts.length === 0 ? 'No saved layouts yet' : 'My layouts…'}</option>
          {userLayouts.map((p) => <option key={p.id} value={p.id}>{p.name}</option>)}
        </select>
        <button type="button" className="tl-icon-btn" aria-label="Duplicate" disabled={!active}
          title={active ? `Duplicate ${active.name}` : 'Apply a layout to duplicate it'}
          onClick={() => active && void run(() => duplicateLayout(active))}><Copy size={13} aria-hidden="true" /></button>
        <button type="button" className="tl-icon-btn" aria-label="Rename" disabled={!activeUser}
          title={activeUser ? `Rename ${activeUser.name}` : active ? "Starters can't be renamed — duplicate first" : 'Apply a saved layout to rename it'}
          onClick={() => setField('rename')}><PencilLine size={13} aria-hidden="true" /></button>
        <button type="button" className="tl-icon-btn is-danger" aria-label="Delete" disabled={!activeUser}
          title={activeUser ? `Delete ${activeUser.name}` : active ? "Starters can't be deleted" : 'Apply a saved layout to delete it'}
          onClick={() => activeUser && void run(async () => {
            if (!(await confirmDialog(`Delete layout "${activeUser.name}"? This removes it from disk.`))) return null;
            return deleteLayout(activeUser);
          })}><Trash2 size={13} aria-hidden="true" /></button>
      </div>
      <div className="button-row">
        <button type="button" className="tl-btn" onClick={() => setField('save')}>Save current</button>
        {active && modified ? <span className="badge is-accent">Modified</span> : null}
        {activeUser && modified ? (
          <>
            <button type="button" className="tl-btn" aria-label={`Revert to ${activeUser.name}`}
              title={`Discard canvas changes and re-apply ${activeUser.name}`} onClick={() => apply(activeUser)}>Revert</button>
            <button type="button" className="tl-btn" title={`Save the canvas into ${activeUser.name}`}
              onClick={() => void run(() => updateLayout(activeUser))}>Update</button>
          </>
        ) : null}
      </div>
      {field === 'save' ? (
        <LayoutNameField key="save" label="New layout name" submit="Save" initial=""
          onCancel={() => setField(null)}
          onSubmit={(name) => void run(async () => {
            const result = await saveLayout(name);
            if (result.ok) setField(null);
            return result;
          })} />
      ) : null}
      {field === 'rename' && activeUser ? (
        <LayoutNameField key="rename" label="Layout name" submit="Rename" initial={activeUser.name}
          onCancel={() => setField(null)}
          onSubmit={(name) => void run(async () => {
            const result = await renameLayout(activeUser, name);
            if (!result || result.ok) setField(null);
            return result;
          })} />
      ) : null}
      {status ? (
        <p className="note profiles-status" role="status">
          {status.message}
          {undoOffered ? (
            <button type="button" className="tl-btn" title={`Undo (${MOD_KEY}Z)`} onClick={() => {
              useAppStore.getState().undo();
              setStatus(null);
            }}>Undo</button>
          ) : null}
        </p>
      ) : null}
      {alert ? <InlineAlert title={alert.title} detail={alert.detail} onDismiss={() => setAlert(null)} /> : null}
    </section>
  );
}
