// First start: where projects live, then, when it applies, the Strava link.
import { useEffect, useState } from 'react';
import { accountServices, refreshStravaStatus, useStrava } from '../app/account/accountServices';
import { pickFolder } from '../app/dialogs';
import { AppMark, StravaMark } from './Marks';
import { fileName } from './naming';
import { defaultProjectsDir, finishOnboarding, setProjectsDir, useProjectsHome } from './projectsHome';
import { lengthText } from './relativeTime';
import { type ProjectSummary, listProjectSummaries } from './summaries';

function stravaStepApplies(): boolean {
  const status = useStrava.getState().status;
  return !!status && status.configured !== false && status.eligible !== false && !status.linked && !!accountServices.connectStrava;
}

function FolderLayout({ dir }: { dir: string }) {
  const sep = dir.includes('\\') && !dir.includes('/') ? '\\' : '/';
  const top = fileName(dir) || 'Tessaloom';
  return (
    <pre className="onboarding-layout" aria-label="Folder layout">
      {`${top}${sep}\n└─ Central Park Loop${sep}\n   ├─ Central Park Loop.overlay.json\n   └─ thumbnail.jpg`}
    </pre>
  );
}

function FolderStep({ onContinue }: { onContinue: (dir: string) => void }) {
  const [dir, setDir] = useState<string | null>(useProjectsHome.getState().dir);
  const [found, setFound] = useState<ProjectSummary[] | null>(null);
  useEffect(() => {
    if (dir) return;
    let live = true;
    defaultProjectsDir().then((d) => live && setDir(d)).catch(() => undefined);
    return () => {
      live = false;
    };
  }, [dir]);
  useEffect(() => {
    if (!dir) return;
    let live = true;
    setFound(null);
    void listProjectSummaries(dir).then((list) => live && setFound(list));
    return () => {
      live = false;
    };
  }, [dir]);
  const change = async () => {
    const picked = await pickFolder().catch(() => null);
    if (typeof picked === 'string') setDir(picked);
  };
  return (
    <section className="onboarding-step" aria-labelledby="onboarding-heading">
      <h1 id="onboarding-heading">Where should Tessaloom keep your projects?</h1>
      <div className="onboarding-field">
        <span className="onboarding-label">Projects folder</span>
        <code className="onboarding-path tl-selectable">{dir ?? '…'}</code>
        <button type="button" className="tl-btn" onClick={() => void change()}>Change…</button>
      </div>
      {found && found.length > 0 ? (
        <div className="onboarding-found">
          <p>{found.length} {found.length === 1 ? 'project' : 'projects'} found in this folder</p>
          <ul>
            {found.map((p) => (
              <li key={p.file}><span className="onboarding-length">{lengthText(p.duration)}</span> {p.name}</li>
            ))}
          </ul>
        </div>
      ) : dir ? (
        <FolderLayout dir={dir} />
      ) : null}
      <div className="onboarding-actions">
        <button type="button" className="tl-btn is-primary" disabled={!dir} onClick={() => dir && onContinue(dir)}>Continue</button>
      </div>
    </section>
  );
}

function StravaStep({ onBack }: { onBack: () => void }) {
  const [connecting, setConnecting] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  useEffect(() => () => accountServices.cancelStravaConnect?.(), []);
  const connect = async () => {
    setConnecting(true);
    setMessage(null);
    try {
      const linked = await accountServices.connectStrava!();
      const status = await refreshStravaStatus();
      if (linked || status?.linked) finishOnboarding();
      else setMessage("Strava wasn't linked. Try again when you're ready.");
    } catch (error) {
      setMessage(error instanceof Error ? error.message : String(error));
    } finally {
      setConnecting(false);
    }
  };
  return (
    <section className="onboarding-step" aria-labelledby="onboarding-heading">
      <StravaMark size={32} />
      <h1 id="onboarding-heading">Connect Strava</h1>
      <p>Pick a ride or run from Strava instead of exporting a file.</p>
      {connecting ? (
        <div className="onboarding-connecting" role="status">
          <span className="spinner" aria-hidden="true" /> Finish signing in to Strava in your browser…
          <button type="button" className="tl-btn" onClick={() => {
            accountServices.cancelStravaConnect?.();
            setConnecting(false);
          }}>Cancel</button>
        </div>
      ) : (
        <div className="onboarding-actions">
          <button type="button" className="tl-btn is-primary" onClick={() => void connect()}>Connect Strava</button>
          <button type="button" className="tl-btn" onClick={onBack}>Back</button>
          <button type="button" className="tl-btn" onClick={finishOnboarding}>Skip for now</button>
        </div>
      )}
      {message ? <p className="onboarding-error" role="alert">{message}</p> : null}
    </section>
  );
}

export function OnboardingFlow() {
  const [step, setStep] = useState<1 | 2>(1);
  const status = useStrava((s) => s.status);
  useEffect(() => {
    void refreshStravaStatus();
  }, []);
  const withStrava = status !== undefined && stravaStepApplies();
  return (
    <div className="onboarding">
      <header className="onboarding-header">
        <AppMark /> <span className="brand">Tessaloom</span>
        {withStrava ? <span className="onboarding-counter">{step} / 2</span> : null}
      </header>
      {step === 1 ? (
        <FolderStep onContinue={(dir) => {
          setProjectsDir(dir);
          if (stravaStepApplies()) setStep(2);
          else finishOnboarding();
        }} />
      ) : (
        <StravaStep onBack={() => setStep(1)} />
      )}
    </div>
  );
}
