// Sharing the open overlay to the public gallery: name, description and
// activity, a thumbnail, then the listing's address.
import { Bike, Car, Check, Footprints, PersonStanding, Share2, X } from 'lucide-react';
import { type KeyboardEvent, useEffect, useRef, useState } from 'react';
import { openUrl } from '../../app/dialogs';
import { onBackdropClick, useFocusTrap } from '../../app/focus/focusTrap';
import { useAppStore } from '../../app/store';
import { guessActivity } from '../../telemetry/activity';
import { accountUrl } from '../apiBase';
import { type Listing, existingListing, rememberPublished } from './publishedListings';
import { type PublishActivity, PublishError, publishProfile } from './publishRequest';
import { publishTemplate, visibleGauges } from './publishTemplate';
import { THUMB_DROPPED_NOTICE, type Thumbnail, renderPublishThumbnail } from './publishThumbnail';
import './publish.css';

export const PUBLISH_ACTIVITIES: readonly { id: PublishActivity; label: string; title: string; Icon: typeof Bike }[] = [
  { id: 'walker', label: 'Walk', title: 'Walking / Hiking', Icon: PersonStanding },
  { id: 'runner', label: 'Run', title: 'Running', Icon: Footprints },
  { id: 'cyclist', label: 'Bike', title: 'Cycling', Icon: Bike },
  { id: 'carMoto', label: 'Drive', title: 'Driving (car / moto)', Icon: Car },
];

const NAME_MAX = 80;
const DESCRIPTION_MAX = 500;
const COPIED_MS = 1_500;
const OPEN_AFTER_MS = 1_200;

type Phase = 'form' | 'uploading' | 'done';

function openingState() {
  const s = useAppStore.getState();
  const profile = s.profiles.find((p) => p.id === s.activeProfileId) ?? null;
  const track = s.sources[0]?.track;
  const activity: PublishActivity = profile?.activity && profile.activity !== 'custom'
    ? profile.activity
    : (track && guessActivity(track)?.activity) || 'carMoto';
  return {
    localId: crypto.randomUUID(),
    name: [...(profile?.name || 'Untitled overlay')].slice(0, NAME_MAX).join(''),
    activity,
    listing: existingListing(),
  };
}

function ActivityChoice({ value, onChange, disabled }: { value: PublishActivity; onChange: (a: PublishActivity) => void; disabled: boolean }) {
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const onKey = (e: KeyboardEvent) => {
    const step = e.key === 'ArrowRight' || e.key === 'ArrowDown' ? 1 : e.key === 'ArrowLeft' || e.key === 'ArrowUp' ? -1 : 0;
    if (!step || disabled) return;
    e.preventDefault();
    const at = PUBLISH_ACTIVITIES.findIndex((a) => a.id === value);
    const next = (at + step + PUBLISH_ACTIVITIES.length) % PUBLISH_ACTIVITIES.length;
    onChange(PUBLISH_ACTIVITIES[next].id);
    buttons.current[next]?.focus();
  };
  return (
    <div className="publish-activities" role="radiogroup" aria-label="Activity" onKeyDown={onKey}>
      {PUBLISH_ACTIVITIES.map(({ id, label, title, Icon }, i) => (
        <button key={id} ref={(el) => { buttons.current[i] = el; }} type="button" role="radio" aria-checked={value === id}
          tabIndex={value === id ? 0 : -1} title={title} className={`tl-btn${value === id ? ' is-primary' : ''}`}
          disabled={disabled} onClick={() => onChange(id)}>
          <Icon size={14} aria-hidden="true" /> {label}
        </button>
      ))}
    </div>
  );
}

function Preview({ thumbnail }: { thumbnail: Thumbnail | undefined }) {
  let text: string | null = null;
  if (thumbnail === undefined) text = 'Rendering preview';
  else if (thumbnail === 'too-large') text = 'Preview too large — publishes without an image';
  else if (thumbnail === null) text = 'No preview — add a gauge first';
  return (
    <div className="publish-preview">
      {text ? <span>{text}</span> : <img src={thumbnail as string} alt="Overlay preview" />}
    </div>
  );
}

export function PublishDialog() {
  const [opening] = useState(openingState);
  const [phase, setPhase] = useState<Phase>('form');
  const [name, setName] = useState(opening.name);
  const [description, setDescription] = useState('');
  const [activity, setActivity] = useState<PublishActivity>(opening.activity);
  const [update, setUpdate] = useState(false);
  const [baseline, setBaseline] = useState<{ name: string; description: string } | null>(null);
  const [error, setError] = useState<PublishError | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [url, setUrl] = useState('');
  const [copied, setCopied] = useState(false);
  const [thumbnail, setThumbnail] = useState<Thumbnail | undefined>(undefined);
  const rendering = useRef<Promise<Thumbnail> | null>(null);
  const dialog = useRef<HTMLDivElement>(null);
  const nameField = useRef<HTMLInputElement>(null);
  const status = useRef<HTMLDivElement>(null);
  const copyButton = useRef<HTMLButtonElement>(null);
  const errorLine = useRef<HTMLDivElement>(null);
  const listing: Listing | null = opening.listing;

  const close = () => {
    if (phase !== 'uploading') useAppStore.getState().setPublishOpen(false);
  };
  useFocusTrap(dialog, close);

  useEffect(() => {
    const render = renderPublishThumbnail();
    rendering.current = render;
    let live = true;
    void render.then((t) => { if (live) setThumbnail(t); });
    return () => { live = false; };
  }, []);

  useEffect(() => {
    if (phase === 'form') {
      nameField.current?.focus();
      nameField.current?.select();
    } else if (phase === 'uploading') status.current?.focus();
    else copyButton.current?.focus();
  }, [phase]);

  useEffect(() => {
    if (error) errorLine.current?.scrollIntoView?.({ block: 'nearest' });
  }, [error]);

  useEffect(() => {
    if (phase !== 'done' || !url) return;
    const timer = setTimeout(() => void openUrl(url).catch(() => undefined), OPEN_AFTER_MS);
    return () => clearTimeout(timer);
  }, [phase, url]);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const tickUpdate = (on: boolean) => {
    setUpdate(on);
    if (!on || !listing) return;
    const nextName = listing.name ?? name;
    const nextDescription = listing.description ?? (listing.name !== undefined ? '' : description);
    setName(nextName);
    setDescription(nextDescription);
    setBaseline({ name: nextName.trim(), description: nextDescription.trim() });
  };

  const publish = async () => {
    if (phase !== 'form') return;
    const updating = update && listing !== null;
    const localId = updating ? listing.localId : opening.localId;
    const trimmedName = name.trim();
    const trimmedDescription = description.trim();
    if (!trimmedName) {
      setError(new PublishError('Give your overlay a name.'));
      nameField.current?.focus();
      return;
    }
    const s = useAppStore.getState();
    if (visibleGauges(s.gauges).length === 0) {
      setError(new PublishError('Add at least one gauge before publishing.'));
      return;
    }
    const built = publishTemplate({
      name: trimmedName,
      description: trimmedDescription,
      activity,
      gauges: s.gauges,
      frame: { width: s.project.resolution.width, height: s.project.resolution.height, duration: s.duration, unitSystem: s.project.unitSystem },
    });
    if (!built.ok) {
      setError(new PublishError(built.error));
      return;
    }
    setError(null);
    setPhase('uploading');
    try {
      const picture = await (rendering.current ?? renderPublishThumbnail());
      const sameName = updating && baseline !== null && trimmedName === baseline.name;
      const sameDescription = updating && baseline !== null && trimmedDescription === baseline.description;
      const base64 = typeof picture === 'string' && picture !== 'too-large' ? picture.slice(picture.indexOf(',') + 1) : '';
      const published = await publishProfile({
        localId,
        ...(sameName ? {} : { name: trimmedName }),
        ...(sameDescription || (!updating && !trimmedDescription) ? {} : { description: trimmedDescription }),
        activity,
        template: built.template,
        ...(base64 ? { thumbnailBase64: base64 } : {}),
      });
      rememberPublished({ localId, name: trimmedName, description: trimmedDescription });
      setNotice(picture === 'too-large' || published.thumbDropped ? THUMB_DROPPED_NOTICE : null);
      setUrl(published.url);
      setPhase('done');
    } catch (failure) {
      setError(failure instanceof PublishError ? failure : new PublishError(failure instanceof Error ? failure.message : String(failure)));
      setPhase('form');
    }
  };

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(url);
      setCopied(true);
    } catch {
      // the address stays selectable beside the button
    }
  };

  const uploading = phase === 'uploading';
  return (
    <div className="backdrop" onClick={onBackdropClick(close)}>
      <div ref={dialog} className="dialog publish-dialog" role="dialog" aria-modal="true" aria-label="Publish overlay">
        <div className="dialog-head">
          <h2><Share2 size={15} aria-hidden="true" /> Publish overlay</h2>
          {uploading ? null : (
            <button type="button" className="tl-icon-btn" aria-label="Close" title="Close (Esc)" onClick={close}>
              <X size={14} aria-hidden="true" />
            </button>
          )}
        </div>
        {phase === 'done' ? (
          <div className="publish-body publish-done" role="status">
            <Check size={28} aria-hidden="true" className="publish-check" />
            <p className="publish-done-title">Published!</p>
            <div className="publish-url">
              <span className="tl-selectable">{url}</span>
              <button ref={copyButton} type="button" className="tl-btn" onClick={() => void copy()}>{copied ? 'Copied' : 'Copy'}</button>
            </div>
            {notice ? <p className="publish-notice">{notice}</p> : null}
            <p className="publish-hint">Opening in your browser…</p>
          </div>
        ) : (
          <form className="publish-body" onSubmit={(e) => { e.preventDefault(); void publish(); }}>
            <p className="publish-intro">Share your current overlay to the public gallery. Anyone can browse it; signed-in users can download it.</p>
            <Preview thumbnail={thumbnail} />
            <label className="publish-field">
              <span>Name</span>
              <input ref={nameField} type="text" value={name} maxLength={NAME_MAX} placeholder="Untitled overlay" disabled={uploading}
                onChange={(e) => setName(e.target.value)} />
            </label>
            <label className="publish-field">
              <span>Description <em>(optional)</em></span>
              <textarea value={description} maxLength={DESCRIPTION_MAX} rows={2} placeholder="What's in this overlay, who's it for?"
                disabled={uploading} onChange={(e) => setDescription(e.target.value)} />
            </label>
            <div className="publish-field">
              <span>Activity</span>
              <ActivityChoice value={activity} onChange={setActivity} disabled={uploading} />
            </div>
            {listing ? (
              <label className="publish-update">
                <input type="checkbox" checked={update} disabled={uploading} onChange={(e) => tickUpdate(e.target.checked)} />
                Update my existing listing instead of publishing a new one
              </label>
            ) : null}
            {error ? (
              <div ref={errorLine} className="publish-error" role="alert">
                <span>{error.message}</span>
                {error.code === 'username_required' ? (
                  <button type="button" className="tl-btn" onClick={() => void openUrl(accountUrl()).catch(() => undefined)}>Open account page</button>
                ) : null}
              </div>
            ) : null}
            {uploading ? (
              <div ref={status} className="publish-uploading" role="status" tabIndex={-1}>
                <span>Uploading your overlay…</span>
                <div className="publish-bar"><div /></div>
              </div>
            ) : null}
            <div className="publish-footer">
              <button type="button" className="tl-btn" disabled={uploading} onClick={close}>Cancel</button>
              <button type="submit" className="tl-btn is-primary" disabled={uploading}>Publish</button>
            </div>
          </form>
        )}
      </div>
    </div>
  );
}
