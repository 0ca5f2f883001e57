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
import { loadLayouts } from '../../editor/profiles/loadProfiles';
import { LibraryPanel } from '../../library/LibraryPanel';
import { Transport } from '../../editor/transport/Transport';
import { FileNoticeStrip } from './FileNoticeStrip';
import { NotAvailable } from './NotAvailable';
import { type Overlay, PanelBar } from './PanelBar';
import { ShortcutSheet } from './ShortcutSheet';
import { TopBar } from './TopBar';
import { type WebProjects } from './projectActions';
import { showEditor, useProjectsHome } from './screens';
import { useEditorKeys, useTopBarKeys } from './useEditorKeys';
import { useNarrowLayout } from './useNarrowLayout';
import { useQuitGuard } from './useQuitGuard';
import { EDITOR_ROOT_ATTR } from '../focus/typingTarget';

function SidePanelBody() {
  const active = useAppStore((s) => s.activePanel);
  if (active === 'data') return <DataPanel />;
  if (active === 'project') return <ProjectSettingsPanel />;
  if (active === 'gauges') return <LibraryPanel />;
  return <NotAvailable what="The animation timeline" />;
}

function useStartupLoads(): void {
  useEffect(() => {
    void loadLayouts().then((list) => useAppStore.getState().setProfiles(list));
    listGauges().then((list) => useAppStore.getState().setLibrary(list)).catch(() => undefined);
  }, []);
}

function ProjectsHomeScreen() {
  return (
    <div className="projects-home">
      <NotAvailable what="The projects home">
        <button type="button" className="tl-btn" onClick={showEditor}>Open the editor</button>
      </NotAvailable>
    </div>
  );
}

export function AppShell({ webProjects }: { webProjects?: WebProjects }) {
  const [sheet, setSheet] = useState(false);
  const [placeholder, setPlaceholder] = useState<string | null>(null);
  const [overlay, setOverlay] = useState<Overlay>(null);
  const narrow = useNarrowLayout();
  const screen = useProjectsHome((s) => s.screen);
  const signedIn = useAppStore((s) => s.signedIn);
  const exportOpen = useAppStore((s) => s.exportOpen);
  const publishOpen = useAppStore((s) => s.publishOpen);
  const collapsed = useAppStore((s) => s.sidePanelCollapsed);
  const panelRef = useRef<HTMLDivElement>(null);

  useStartupLoads();
  useQuitGuard();
  useTopBarKeys(webProjects);
  const toggleSheet = useCallback(() => setSheet((v) => !v), []);
  const editorShown = !(isDesktop() && screen === 'projects');
  useEditorKeys(editorShown, toggleSheet);

  useEffect(() => {
    if (overlay === 'panel') panelRef.current?.scrollIntoView({ block: 'start' });
  }, [overlay]);

  if (isDesktop() && !signedIn) return <NotAvailable what="Sign-in" />;
  if (!editorShown) {
    return (
      <>
        <ProjectsHomeScreen />
        <SettingsDialog />
        {sheet ? <ShortcutSheet onClose={() => setSheet(false)} /> : null}
      </>
    );
  }

  const inert = sheet || exportOpen || publishOpen || placeholder !== null;
  const showPanel = narrow ? overlay === 'panel' : !collapsed;
  const showInspector = narrow ? overlay === 'inspector' : true;
  return (
    <>
      <div className={`editor${narrow ? ' is-narrow' : ''}`} {...{ [EDITOR_ROOT_ATTR]: '' }} inert={inert || undefined}>
        <TopBar onShortcuts={() => setSheet(true)} onOpenPanel={(what) => setPlaceholder(what === 'share' ? 'Sharing to the gallery' : 'The season recap')} webProjects={webProjects} />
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
              <NotAvailable what="The gauge inspector" />
            </aside>
          ) : null}
        </div>
        <Transport />
      </div>
      {exportOpen ? (
        <div className="backdrop">
          <div className="dialog" role="dialog" aria-modal="true" aria-label="Export">
            <NotAvailable what="Export">
              <button type="button" className="tl-btn" onClick={() => useAppStore.getState().setExportOpen(false)} data-autofocus>Close</button>
            </NotAvailable>
          </div>
        </div>
      ) : null}
      {placeholder ? (
        <div className="backdrop">
          <div className="dialog" role="dialog" aria-modal="true" aria-label={placeholder}>
            <NotAvailable what={placeholder}>
              <button type="button" className="tl-btn" onClick={() => setPlaceholder(null)} data-autofocus>Close</button>
            </NotAvailable>
          </div>
        </div>
      ) : null}
      <SettingsDialog />
      {sheet ? <ShortcutSheet onClose={() => setSheet(false)} /> : null}
    </>
  );
}
