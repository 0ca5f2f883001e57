// The window's frame: which screen shows, and in the editor where each panel
// sits, which keys do what, and the question asked before closing.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listGauges } from '../commands';
import { isDesktop } from '../platform';
import { useAppStore } from '../store';
import { SettingsDialog } from '../settings/SettingsDialog';
import { DataPanel } from '../../editor/data/DataPanel';
import { ProjectSettingsPanel } from '../../editor/project/ProjectSettingsPanel';
import { EditorCanvas } from '../../editor/stage/EditorCanvas';
import { InspectorPanel } from '../../editor/properties/PropertiesPanel';
import { loadLayouts } from '../../editor/profiles/loadProfiles';
import { LibraryPanel } from '../../library/LibraryPanel';
import { Transport } from '../../editor/transport/Transport';
import { AnimatePanel } from '../../editor/animation/AnimatePanel';
import { ClipPanel, ClipTimeline, useEnsureTimelines } from '../../editor/timeline';
import { ExportProgressDialog } from '../../export/jobs';
import { ExportDialogHost } from '../../export/panel';
import { FileNoticeStrip } from './FileNoticeStrip';
import { SignInForm } from '../../services/SignInForm';
import { StravaDialogHost } from '../../services/strava/dialogs/StravaDialogHost';
import { StravaMatchPrompt } from '../../services/strava/match/StravaMatchPrompt';
import { useStravaVideoMatch } from '../../services/strava/match/useStravaVideoMatch';
import { SessionEndedStrip } from '../../services/SessionEndedStrip';
import { PublishDialog } from '../../services/publish/PublishDialog';
import { UpdateBanner } from '../../services/update/UpdateBanner';
import { type Overlay, PanelBar } from './PanelBar';
import { ShortcutSheet } from './ShortcutSheet';
import { TopBar } from './TopBar';
import { type WebProjects } from './projectActions';
import { useEditorKeys, useTopBarKeys } from './useEditorKeys';
import { useNarrowLayout } from './useNarrowLayout';
import { useQuitGuard } from './useQuitGuard';
import { EDITOR_ROOT_ATTR } from '../focus/typingTarget';
import { OnboardingFlow } from '../../projects/OnboardingFlow';
import { ProjectsBrowser } from '../../projects/ProjectsBrowser';
import { FileDropOverlay } from '../../projects/drop/useFileDrop';
import { refreshProjects, useProjectsHome } from '../../projects/projectsHome';
import '../../projects/projects.css';
import { DraftToast } from '../../projects/watch/DraftToast';
import { DraftOpenContext } from '../../projects/watch/draftOpenContext';
import { useWatchFolderPolling } from '../../projects/watch/useWatchFolderPolling';
import { SeasonRecapDialog } from '../../export/recap/SeasonRecapDialog';

function SidePanelBody() {
  const active = useAppStore((s) => s.activePanel);
  if (active === 'data') return <DataPanel />;
  if (active === 'project') return <ProjectSettingsPanel />;
  if (active === 'gauges') return <LibraryPanel />;
  return <AnimatePanel />;
}

function useStartupLoads(): void {
  useEffect(() => {
    void loadLayouts().then((list) => useAppStore.getState().setProfiles(list));
    listGauges().then((list) => useAppStore.getState().setLibrary(list)).catch(() => undefined);
  }, []);
}

function ProjectsHomeScreen({ onShortcuts }: { onShortcuts: () => void }) {
  const onboarded = useProjectsHome((s) => s.onboarded);
  useEffect(() => {
    if (onboarded) void refreshProjects();
  }, [onboarded]);
  return onboarded ? <ProjectsBrowser onShortcuts={onShortcuts} /> : <OnboardingFlow />;
}

export function AppShell({ webProjects }: { webProjects?: WebProjects }) {
  const [sheet, setSheet] = useState(false);
  const [overlay, setOverlay] = useState<Overlay>(null);
  const [recapOpen, setRecapOpen] = useState(false);
  const narrow = useNarrowLayout();
  const screen = useProjectsHome((s) => s.screen);
  const signedIn = useAppStore((s) => s.signedIn);
  const exportOpen = useAppStore((s) => s.exportOpen);
  const exportRunning = useAppStore((s) => s.exporting.active);
  const publishOpen = useAppStore((s) => s.publishOpen);
  const collapsed = useAppStore((s) => s.sidePanelCollapsed);
  const panelRef = useRef<HTMLDivElement>(null);
  const onTimeline = useAppStore((s) => s.activePanel === 'timeline');

  useStartupLoads();
  useWatchFolderPolling();
  useStravaVideoMatch();
  useQuitGuard();
  useEnsureTimelines();
  useTopBarKeys(webProjects);
  const toggleSheet = useCallback(() => setSheet((v) => !v), []);
  const editorShown = !(isDesktop() && screen === 'home');
  useEditorKeys(editorShown, toggleSheet);

  useEffect(() => {
    if (overlay === 'panel') panelRef.current?.scrollIntoView({ block: 'start' });
  }, [overlay]);

  // A session that ends during an export lets the export finish first.
  if (isDesktop() && !signedIn && !exportRunning) return <SignInForm />;
  if (!editorShown) {
    return (
      <>
        <UpdateBanner />
        <ProjectsHomeScreen onShortcuts={() => setSheet(true)} />
        <FileDropOverlay />
        <DraftToast />
        <StravaDialogHost />
        <SettingsDialog />
        {sheet ? <ShortcutSheet onClose={() => setSheet(false)} /> : null}
      </>
    );
  }

  const inert = sheet || exportOpen || publishOpen || recapOpen;
  const showPanel = narrow ? overlay === 'panel' : !collapsed;
  const showInspector = narrow ? overlay === 'inspector' : true;
  return (
    <DraftOpenContext.Provider value={webProjects?.openDraft}>
      <div className={`editor${narrow ? ' is-narrow' : ''}`} {...{ [EDITOR_ROOT_ATTR]: '' }} inert={inert || undefined}>
        <TopBar onShortcuts={() => setSheet(true)} onOpenPanel={(what) => (what === 'recap' ? setRecapOpen(true) : useAppStore.getState().setPublishOpen(true))} webProjects={webProjects} />
        <UpdateBanner />
        <SessionEndedStrip />
        <FileNoticeStrip />
        <div className="editor-main">
          <PanelBar narrow={narrow} overlay={overlay} setOverlay={setOverlay} />
          {showPanel ? (
            <aside className="side-panel" ref={panelRef}>
              {narrow ? (
                <div className="overlay-head">
                  <button type="button" className="tl-btn" aria-label="Back to preview" onClick={() => setOverlay(null)}>Preview</button>
                </div>
              ) : null}
              <SidePanelBody />
            </aside>
          ) : null}
          <main className="editor-stage"><EditorCanvas /></main>
          {showInspector ? (
            <aside className="inspector">
              {narrow ? (
                <div className="overlay-head">
                  <button type="button" className="tl-btn" aria-label="Back to preview" onClick={() => setOverlay(null)}>Preview</button>
                </div>
              ) : null}
              {onTimeline ? <ClipPanel /> : <InspectorPanel />}
            </aside>
          ) : null}
          {onTimeline && narrow && overlay !== null ? <ClipTimeline compact /> : null}
        </div>
        {onTimeline && !narrow ? <ClipTimeline /> : null}
        <Transport />
      </div>
      <ExportDialogHost />
      <ExportProgressDialog />
      {publishOpen ? <PublishDialog /> : null}
      <FileDropOverlay />
      <DraftToast />
      {recapOpen ? <SeasonRecapDialog onClose={() => setRecapOpen(false)} /> : null}
      <StravaDialogHost />
      <StravaMatchPrompt />
      <SettingsDialog />
      {sheet ? <ShortcutSheet onClose={() => setSheet(false)} /> : null}
    </DraftOpenContext.Provider>
  );
}
