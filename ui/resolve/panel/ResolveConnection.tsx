// Whether the bridge runs and what it sees, or the steps that get it running.
import { isDesktop } from '../../app/platform';
import { BROWSER_BRIDGE_FILE } from '../index';
import { hasSeenRunning } from './resolveSendStore';
import { ResolveLogo } from './ResolveLogo';
import { SetupStep } from './SetupStep';
import { StatusLine } from './StatusLine';
import type { ResolvePanel } from './useResolvePanel';

const SCRIPTS_MENU = 'Workspace → Scripts → Tessaloom';

export type ConnectionView = Pick<ResolvePanel,
  'status' | 'install' | 'checkFailed' | 'checking' | 'connected' | 'hasTimeline' | 'needsBridge' | 'staleBridge' | 'busy'
  | 'installBridge' | 'retry'>;

export function timelineLine(status: NonNullable<ResolvePanel['status']>): string {
  const where = `${status.project ?? 'project'}${status.timeline ? ` / ${status.timeline}` : ''}`;
  const tracks = status.videoTracks ?? 0;
  return `${where} · ${status.fps} fps · ${status.width}×${status.height} · ${tracks} video track${tracks === 1 ? '' : 's'}`;
}

export function ResolveConnection({ ctl, setupOpened, openSetup }: {
  ctl: ConnectionView; setupOpened: boolean; openSetup(): void;
}) {
  const browser = !isDesktop();
  const install = () => void ctl.installBridge();

  if (browser && !ctl.connected) {
    return (
      <div className="resolve-connection">
        <StatusLine dot={ctl.checkFailed ? 'warning' : 'faint'}>Connect a shared folder</StatusLine>
        <SetupStep number={1} done={!!ctl.install?.upToDate}>
          <span>Choose a local folder. Tessaloom saves its bridge script and overlay clips there.</span>
          <button type="button" className="tl-btn" disabled={ctl.busy} onClick={install}>
            {ctl.install?.installed ? 'Reconnect / update folder…' : 'Choose shared folder…'}
          </button>
        </SetupStep>
        <SetupStep number={2} done={false}>
          <span>In Resolve, open Workspace → Console, select Lua, and run the saved script using its full file path:</span>
          <code className="resolve-code">{`dofile([[FULL PATH/${BROWSER_BRIDGE_FILE}]])`}</code>
        </SetupStep>
        <p className="export-note">
          Keep the bridge running and this browser tab open while sending. Keep the shared folder&apos;s clips in place for your
          Resolve project. Folder access requires Chrome or Edge.
        </p>
        {ctl.checkFailed ? (
          <p className="resolve-warning" role="alert">Folder access expired or was denied. Reconnect the same folder to grant access again.</p>
        ) : null}
      </div>
    );
  }
  if (ctl.checking) {
    return <div className="resolve-connection"><StatusLine dot="pulse">Checking for DaVinci Resolve…</StatusLine></div>;
  }
  if (ctl.checkFailed && !ctl.status) {
    return (
      <div className="resolve-connection">
        <StatusLine dot="red">
          Couldn&apos;t check the bridge —{' '}
          <button type="button" className="resolve-link" onClick={ctl.retry}>Retry</button>
        </StatusLine>
      </div>
    );
  }
  if (ctl.connected) {
    return (
      <div className="resolve-connection">
        <StatusLine dot={ctl.hasTimeline ? 'green' : 'warning'}>
          <div className="resolve-status-title">{ctl.hasTimeline ? 'Connected' : 'Bridge running'}</div>
          <div className="is-dim">{ctl.hasTimeline && ctl.status ? timelineLine(ctl.status) : 'No timeline open — open one in Resolve.'}</div>
          {ctl.needsBridge ? (
            <button type="button" className="tl-btn" disabled={ctl.busy} onClick={install}>
              {browser ? 'Reconnect / update folder…' : 'Update bridge'}
            </button>
          ) : null}
          {ctl.staleBridge ? (
            <div className="resolve-warning">
              {'Bridge updated — '}
              {browser ? `run the saved ${BROWSER_BRIDGE_FILE} from the Resolve Console again.` : `run ${SCRIPTS_MENU} again in Resolve.`}
            </div>
          ) : null}
        </StatusLine>
      </div>
    );
  }
  if (!hasSeenRunning() && !ctl.install?.installed && !setupOpened) {
    return (
      <div className="resolve-connection">
        <button type="button" className="resolve-link resolve-setup-link" onClick={openSetup}>
          <ResolveLogo />
          {' Set up DaVinci Resolve…'}
        </button>
      </div>
    );
  }
  return (
    <div className="resolve-connection">
      <StatusLine dot="faint">Not connected</StatusLine>
      <SetupStep number={1} done={!ctl.needsBridge}>
        <span>Install the Tessaloom bridge into Resolve.</span>
        {ctl.needsBridge ? (
          <button type="button" className="tl-btn" disabled={ctl.busy} onClick={install}>
            {ctl.install?.installed ? 'Update bridge' : 'Install bridge'}
          </button>
        ) : null}
      </SetupStep>
      <SetupStep number={2} done={false}>
        <span>{`In Resolve, run ${SCRIPTS_MENU}.`}</span>
      </SetupStep>
    </div>
  );
}
