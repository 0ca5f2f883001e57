// The browser editor's open project: saving while editing, one exclusive
// action at a time, and the address fragment kept in step with what is open.
import { create } from 'zustand';
import { downloadBrowserBlob } from '../../app/browser/browserFiles';
import { readTextFile } from '../../app/commands';
import { errorText } from '../../app/commandTypes';
import { pickProjectFile } from '../../app/dialogs';
import { blurActive } from '../../app/focus/focusTrap';
import type { WebProjects } from '../../app/frame/projectActions';
import { useAppStore } from '../../app/store';
import { newProjectSettings } from '../../app/store/projectModel';
import { type ProjectFile, PROJECT_SCHEMA, applyProjectFile, projectFileText, snapshotProject } from '../../editor/project/projectFile';
import { fitGaugesToProject } from '../../gauges/files/fitToProject';
import { type WebProjectRecord, downloadName, getWebProject, listWebProjects, projectHash, projectIdFromHash, saveWebProject } from './webProjectStore';
import { useWebSession, webUserId } from './webSession';

export const AUTOSAVE_MS = 750;
export const MSG = {
  gone: 'This project is no longer in this browser. Import a saved copy or create a new project.',
  changedWhileOpening: 'The project changed while opening. Please try again.',
  stillChanging: 'This project is still changing. Wait for the import to finish, then try again.',
  exportRunning: 'Finish or cancel the export before leaving this project.',
  importRunning: 'Wait for the activity or video import to finish before leaving this project.',
  accountChanged: 'Your account changed. Import the project again after signing in.',
  downloaded: 'Project copy downloaded. Media files stay on this device.',
  savedHere: 'Project saved in this browser.',
};
export const saveFailedText = (message: string) =>
  `Your changes couldn't be saved. ${message} Keep this tab open and retry Save project, or download a copy.`;

export interface ListEntry {
  id: string;
  updatedAt: number;
  name: string;
  gaugeCount: number;
  resolution: { width: number; height: number };
  fps: number;
}

interface WebProjectsState {
  open: { id: string; owner: string } | null;
  busy: boolean;
  loading: boolean;
  list: ListEntry[] | null;
  listError: string | null;
  error: string | null;
  notice: string | null;
}

export const useWebProjects = create<WebProjectsState>()(() => ({
  open: null, busy: false, loading: false, list: null, listError: null, error: null, notice: null,
}));

const setState = (patch: Partial<WebProjectsState>) => useWebProjects.setState(patch);

function entryOf(r: WebProjectRecord): ListEntry {
  const p = r.file.project ?? newProjectSettings();
  return {
    id: r.id, updatedAt: r.updatedAt, name: p.name, gaugeCount: Array.isArray(r.file.gauges) ? r.file.gauges.length : 0,
    resolution: p.resolution ?? { width: 1920, height: 1080 }, fps: p.fps ?? 30,
  };
}

// ---- saving -------------------------------------------------------------

let saveChain: Promise<unknown> = Promise.resolve();
let autosaveTimer: ReturnType<typeof setTimeout> | null = null;

function sameSnapshot(a: ReturnType<typeof useAppStore.getState>, b: ReturnType<typeof useAppStore.getState>): boolean {
  return a.projectGen === b.projectGen && a.project === b.project && a.gauges === b.gauges && a.sources === b.sources &&
    a.activeProfileId === b.activeProfileId && a.duration === b.duration;
}

export function saveWebNow(): Promise<void> {
  const run = saveChain.catch(() => undefined).then(async () => {
    const open = useWebProjects.getState().open;
    if (!open) return;
    const before = useAppStore.getState();
    await saveWebProject(open.owner, snapshotProject(before), open.id);
    const now = useAppStore.getState();
    const still = useWebProjects.getState().open;
    if (still && still.id === open.id && sameSnapshot(before, now)) now.markSaved();
  });
  saveChain = run;
  return run;
}

async function autosave(): Promise<void> {
  try {
    await saveWebNow();
    setState({ error: null });
  } catch (error) {
    setState({ error: saveFailedText(errorText(error)) });
  }
}

function scheduleAutosave(): void {
  if (autosaveTimer) clearTimeout(autosaveTimer);
  autosaveTimer = setTimeout(() => {
    autosaveTimer = null;
    void autosave();
  }, AUTOSAVE_MS);
}

export async function flushWebSaves(): Promise<void> {
  if (autosaveTimer) {
    clearTimeout(autosaveTimer);
    autosaveTimer = null;
  }
  for (let i = 0; i < 3 && useWebProjects.getState().open && useAppStore.getState().dirty; i++) await saveWebNow();
  if (useWebProjects.getState().open && useAppStore.getState().dirty) throw new Error(MSG.stillChanging);
}

// ---- exclusive actions and routing -------------------------------------

let routedId: string | null = null;

export function route(id: string | null, replace = false): void {
  routedId = id;
  const hash = projectHash(id);
  if (location.hash === hash) return;
  if (replace || !location.hash) history.replaceState(history.state, '', hash);
  else history.pushState(history.state, '', hash);
}

export async function runWebExclusive(action: () => Promise<void>, duringExport = false): Promise<void> {
  if (useWebProjects.getState().busy) return;
  blurActive();
  setState({ busy: true, error: null });
  try {
    const s = useAppStore.getState();
    if (!duringExport && s.exporting.active) throw new Error(MSG.exportRunning);
    if (!duringExport && s.importing) throw new Error(MSG.importRunning);
    await action();
  } catch (error) {
    const open = useWebProjects.getState().open;
    setState({ error: errorText(error), loading: false });
    if (open) route(open.id, true);
    else {
      route(null, true);
      reloadList();
    }
  } finally {
    setState({ busy: false });
    if (useWebProjects.getState().open && useAppStore.getState().dirty) scheduleAutosave();
  }
}

const openedNotice = (skipped: number, warnings: string[]) =>
  [...warnings, ...(skipped > 0 ? [`${skipped} invalid gauge(s) skipped.`] : [])].join(' ') || null;

async function loadList(account: string): Promise<void> {
  setState({ loading: true, listError: null });
  try {
    const records = await listWebProjects(account);
    if (webUserId() === account) setState({ list: records.map(entryOf) });
  } catch (error) {
    setState({ listError: errorText(error) });
  } finally {
    setState({ loading: false });
  }
}

async function showList(): Promise<void> {
  await flushWebSaves();
  useAppStore.getState().setPlaying(false);
  setState({ open: null, notice: null });
  route(null);
  const account = webUserId();
  if (account) await loadList(account);
}

async function openWebProject(account: string, id: string): Promise<void> {
  const open = useWebProjects.getState().open;
  if (open && open.id === id && open.owner === account) return;
  await flushWebSaves();
  const record = await getWebProject(account, id);
  if (!record) throw new Error(MSG.gone);
  await flushWebSaves();
  const warnings: string[] = [];
  const skipped = await applyProjectFile(projectFileText(record.file), null, (m) => warnings.push(m));
  if (skipped === null) throw new Error(MSG.changedWhileOpening);
  setState({ open: { id, owner: account }, notice: openedNotice(skipped, warnings) });
  route(id);
}

function requireUser(): string {
  const account = webUserId();
  if (!account) throw new Error('Sign in to this account to access its projects.');
  return account;
}

async function newWebProject(): Promise<void> {
  const account = requireUser();
  await flushWebSaves();
  const file: ProjectFile = {
    schemaVersion: PROJECT_SCHEMA, project: newProjectSettings(), gauges: [], sources: [], activeProfileId: null, duration: 0,
  };
  const record = await saveWebProject(account, file);
  await flushWebSaves();
  useAppStore.getState().resetProject();
  await openWebProject(account, record.id);
}

async function importWebProject(text: string, frame?: unknown): Promise<void> {
  const account = requireUser();
  await flushWebSaves();
  if (webUserId() !== account) throw new Error(MSG.accountChanged);
  const warnings: string[] = [];
  const skipped = await applyProjectFile(text, null, (m) => warnings.push(m));
  if (skipped === null) throw new Error(MSG.changedWhileOpening);
  const s = useAppStore.getState();
  if (frame !== undefined) {
    s.setGauges(fitGaugesToProject(s.gauges, frame), false);
    s.setExportSettings({ inSec: s.project.inPoint ?? 0, outSec: s.project.outPoint ?? 0 });
  }
  const id = crypto.randomUUID();
  setState({ open: { id, owner: account }, notice: openedNotice(skipped, warnings) });
  useAppStore.setState({ dirty: true });
  route(id);
  await saveWebNow();
}

async function saveOrDownload(download: boolean): Promise<void> {
  if (download) {
    const snapshot = snapshotProject();
    downloadBrowserBlob(downloadName(snapshot.project.name), new Blob([JSON.stringify(snapshot, null, 2)], { type: 'application/json' }));
    setState({ notice: MSG.downloaded });
    return;
  }
  await flushWebSaves();
  await saveWebNow();
  setState({ notice: MSG.savedHere });
}

// What the fragment asks for: a project, or the list.
async function followFragment(): Promise<void> {
  const account = webUserId();
  if (!account) return;
  const id = projectIdFromHash(location.hash);
  if (id) await openWebProject(account, id);
  else await showList();
}

export const webController: WebProjects = {
  newProject: () => void runWebExclusive(newWebProject),
  openProject: () => void runWebExclusive(async () => {
    const path = await pickProjectFile();
    if (path) await importWebProject(await readTextFile(path));
  }),
  openDraft: (file, frame) => void runWebExclusive(() => importWebProject(JSON.stringify(file), frame ?? null)),
  saveProject: (download) => void runWebExclusive(() => saveOrDownload(download), true),
  showProjects: () => void runWebExclusive(showList),
};

export const retrySave = () => void runWebExclusive(async () => {
  await saveWebNow();
}, true);
export const reloadList = () => {
  const account = webUserId();
  if (account) void loadList(account);
};
export const openFromList = (id: string) => {
  const account = webUserId();
  if (account) void runWebExclusive(() => openWebProject(account, id));
};

// Started once by the browser editor's root; returns its stop.
export function startWebProjects(): () => void {
  const onHash = () => {
    if (useWebProjects.getState().busy) {
      const open = useWebProjects.getState().open;
      route(open?.id ?? null, true);
      return;
    }
    if (projectIdFromHash(location.hash) === routedId && location.hash) return;
    void runWebExclusive(followFragment);
  };
  const onFocus = () => {
    if (!useWebProjects.getState().open) reloadList();
  };
  const offUser = useWebSession.subscribe((s, prev) => {
    if (s.userId === prev.userId) return;
    setState({ list: null });
    const open = useWebProjects.getState().open;
    if (open && open.owner !== s.userId) {
      if (autosaveTimer) clearTimeout(autosaveTimer);
      autosaveTimer = null;
      setState({ open: null });
    }
    void runWebExclusive(followFragment);
  });
  const offEdits = useAppStore.subscribe((s, prev) => {
    const changed = s.project !== prev.project || s.gauges !== prev.gauges || s.sources !== prev.sources ||
      s.activeProfileId !== prev.activeProfileId || s.duration !== prev.duration;
    if (changed && s.dirty && useWebProjects.getState().open && !useWebProjects.getState().busy) scheduleAutosave();
  });
  window.addEventListener('hashchange', onHash);
  window.addEventListener('focus', onFocus);
  void runWebExclusive(followFragment);
  return () => {
    window.removeEventListener('hashchange', onHash);
    window.removeEventListener('focus', onFocus);
    offUser();
    offEdits();
  };
}
