import { ChevronDown, ChevronRight, Plus, X } from 'lucide-react';
import { useState } from 'react';
import { IconButton, Section, Toggle } from '../../app/controls';
import { type Clip, findClip, useAppStore } from '../../app/store';
import { ANIMATION_CHANNEL_GROUPS, type ChannelDef, type Effect } from '../../gauges/render';
import { applyToClips, newChannelWithKey } from './applyPatch';
import { CurveEditor } from './CurveEditor';

export function effectSupported(group: Effect): boolean {
  return group.supported ? group.supported() : true;
}

// This web view is the one that cannot draw the group, whatever the system.
export function unsupportedText(group: Effect): string {
  return `${group.label} is not available in this view`;
}

export function addTooltip(group: Effect, clips: readonly Clip[]): string {
  if (!effectSupported(group)) return unsupportedText(group);
  if (clips.length > 0 && clips.every((c) => group.channels.every((ch) => c.channels[ch.key]))) return `${group.label} already added`;
  return `Add ${group.label}${clips.length > 1 ? ' to all selected clips' : ''}`;
}

function ChannelRow({ clip, def }: { clip: Clip; def: ChannelDef }) {
  const channel = clip.channels[def.key];
  const s = useAppStore.getState;
  if (!channel) {
    return (
      <div className="tl-channel-row is-missing">
        <span className="tl-channel-label">{def.label}</span>
        <IconButton label={`Add ${def.label}`} onClick={() => s().addKeyframe(clip.id, def.key, def.kind, newChannelWithKey(def).keys[0])}>
          <Plus size={13} />
        </IconButton>
      </div>
    );
  }
  return (
    <div className={`tl-channel${channel.enabled ? '' : ' is-off'}`}>
      <div className="tl-channel-row">
        <span className="tl-dot" style={{ background: def.laneColor }} aria-hidden="true" />
        <span className="tl-channel-label">{def.label}</span>
        <Toggle label={`${def.label} on`} value={channel.enabled} onChange={(on) => s().setChannelEnabled(clip.id, def.key, on)} />
        <IconButton label={`Remove ${def.label}`} onClick={() => s().removeChannel(clip.id, def.key)}><X size={13} /></IconButton>
      </div>
      <CurveEditor clipId={clip.id} channelKey={def.key} height={64} />
    </div>
  );
}

function EffectRow({ group, clips }: { group: Effect; clips: readonly Clip[] }) {
  const [open, setOpen] = useState(false);
  const supported = effectSupported(group);
  const counts = clips.map((c) => group.channels.filter((ch) => c.channels[ch.key]).length);
  const present = counts.length > 0 && counts.every((n) => n > 0) ? Math.min(...counts) : 0;
  const complete = clips.length > 0 && counts.every((n) => n === group.channels.length);
  const single = clips.length === 1 ? clips[0] : null;
  const canOpen = !!single && counts[0] > 0;
  const add = () => {
    applyToClips(clips.map((c) => c.id), (c) => Object.fromEntries(
      group.channels.filter((ch) => !c.channels[ch.key]).map((ch) => [ch.key, newChannelWithKey(ch)]),
    ));
    if (single) setOpen(true);
  };
  return (
    <div className="tl-effect">
      <div className="tl-effect-head">
        <button
          type="button" className="tl-effect-disclosure" aria-expanded={canOpen ? open : undefined} disabled={!canOpen}
          onClick={() => setOpen(!open)}
        >
          {canOpen ? (open ? <ChevronDown size={12} aria-hidden="true" /> : <ChevronRight size={12} aria-hidden="true" />) : <span className="tl-effect-spacer" />}
          <span className={`tl-effect-label${supported ? '' : ' is-dim'}`} title={supported ? group.description : unsupportedText(group)}>{group.label}</span>
          {present > 0 ? <span className="tl-effect-count num">{present}/{group.channels.length}</span> : null}
        </button>
        <button
          type="button" className="tl-icon-btn" aria-label={`Add ${group.label}`} title={addTooltip(group, clips)}
          disabled={!supported || complete} onClick={add}
        >
          <Plus size={13} />
        </button>
      </div>
      {canOpen && open && single ? (
        <div className="tl-effect-body">
          {group.channels.map((def) => <ChannelRow key={def.key} clip={single} def={def} />)}
        </div>
      ) : null}
    </div>
  );
}

export function EffectsSection({ ids }: { ids: readonly string[] }) {
  const gauges = useAppStore((s) => s.gauges);
  const clips = ids.map((id) => findClip(gauges, id)?.clip).filter((c): c is Clip => !!c);
  return (
    <Section title="Effects">
      {ANIMATION_CHANNEL_GROUPS.map((group) => <EffectRow key={group.id} group={group} clips={clips} />)}
    </Section>
  );
}
