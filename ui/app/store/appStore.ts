// The interface's one store: the open project, its sources and gauges, the
// selection, playback, library, account flags, panels and export settings,
// with undo and redo over the project's edits.
import { create } from 'zustand';
import { type ClipActions, createClipActions } from './clipActions';
import { collaborators } from './collaborators';
import { type ExportSettings, initialExportSettings, saveExportPrefs } from './exportPrefs';
import {
  assignGaugeSources, convertGaugeUnits, fitGaugesToProject, pruneSelection, retimeFullClips, sourcesDuration,
} from './gaugeHelpers';
import { type History, createHistory } from './history';
import { deepClone, deepEqual } from './jsonData';
import {
  type Channel, type Clip, type Gauge, type LibraryItem, type Profile, type ProjectSettings, type Source,
  type VideoMeta, newProjectSettings,
} from './projectModel';
import { CARTO_KEY_SECRET, getSecret, removeSecret, setSecret } from './secrets';
import { offsetForNewTrack, playStartTime, shiftProjectRight } from './sourceRules';
import { readPref, removePref, writePref } from './storage';

export const EMAIL_PREF = 'overlay.email';
export const CARTO_KEY_PREF = CARTO_KEY_SECRET;

export const PROJECT_HISTORY_FIELDS = [
  'videoPath', 'inPoint', 'outPoint', 'guides', 'resolution', 'fps', 'look', 'defaults', 'unitSystem',
] as const satisfies readonly (keyof ProjectSettings)[];

export interface VideoError {
  name: string;
  reason: string;
}

export type PanelId = 'data' | 'gauges' | 'timeline' | 'project';

export interface ExportProgress {
  active: boolean;
  frame: number;
  total: number;
  cancel: boolean;
  startedAt: number | null;
  diag: string;
  [key: string]: unknown;
}

export interface HistorySnapshot {
  gauges: Gauge[];
  unitSystem: ProjectSettings['unitSystem'];
  duration: number;
  sources: Source[];
  project: ProjectSettings;
  activeProfileId: string | null;
  selectedIds: string[];
}

interface SavedBaseline {
  gauges: Gauge[];
  sources: Source[];
  project: ProjectSettings;
  activeProfileId: string | null;
  duration: number;
}

export interface AppStateData {
  project: ProjectSettings;
  projectPath: string | null;
  projectGen: number;
  dirty: boolean;
  sources: Source[];
  importing: boolean;
  importError: { name: string; message: string; hint?: string } | null;
  activityGuess: unknown;
  gpmfScan: unknown;
  sourceFlash: unknown;
  videoMeta: VideoMeta | null;
  videoError: VideoError | null;
  videoMissing: boolean;
  gauges: Gauge[];
  selectedId: string | null;
  selectedIds: string[];
  selectedClipIds: string[];
  clipboard: unknown;
  canUndo: boolean;
  canRedo: boolean;
  profiles: Profile[];
  activeProfileId: string | null;
  library: LibraryItem[];
  currentTime: number;
  playing: boolean;
  duration: number;
  signedIn: boolean;
  email: string | null;
  account: unknown;
  authNotice: string | null;
  cartoKey: string;
  activePanel: PanelId;
  sidePanelCollapsed: boolean;
  accountOpen: boolean;
  publishOpen: boolean;
  exportOpen: boolean;
  showGrid: boolean;
  showRulers: boolean;
  showSafeZones: boolean;
  exportSettings: ExportSettings;
  exporting: ExportProgress;
}

export interface AppActions extends ClipActions {
  setProject(patch: Partial<ProjectSettings>, key?: string): void;
  resetProject(): void;
  matchVideoFormat(): void;
  applyDefaultsToGauges(): void;
  setGauges(list: Gauge[], record?: boolean, key?: string): void;
  addGauge(gauge: Gauge): void;
  updateGauge(id: string, patch: Partial<Gauge>): void;
  patchGaugeDeep(id: string, change: (copy: Gauge) => void, key?: string): void;
  removeGauge(id: string): void;
  select(id: string | null, toggle?: boolean): void;
  undo(): void;
  redo(): void;
  clearHistory(): void;
  setProfiles(list: unknown[]): void;
  setActiveProfile(id: string | null): void;
  applyProfile(profile: Profile, gauges?: Gauge[]): void;
  setLibrary(list: unknown[]): void;
  setDuration(seconds: number): void;
  setCurrentTime(seconds: number): void;
  setPlaying(playing: boolean): void;
  togglePlay(): void;
  addSource(source: Source): void;
  removeSource(id: string): void;
  updateSource(id: string, patch: Partial<Source>, key?: string): void;
  moveClips(ids: string[], delta: number, record?: boolean): void;
  ensureChannel(clipId: string, channel: string, kind: Channel['kind']): void;
  applyChannels(clipId: string, channels: Record<string, Channel | undefined>): void;
  applyChannelsMany(clipIds: string[], channels: Record<string, Channel | undefined>): void;
  setExportSettings(patch: Partial<ExportSettings>): void;
  setExporting(patch: Partial<ExportProgress>): void;
  setCartoKey(key: string): void;
  setEmail(address: string): void;
  markSaved(): void;
  // Undo steps taken by feature modules, and the duration of a project without
  // video; reached through the module functions of the same names.
  pushHistory(key?: string): void;
  withoutHistory<T>(run: () => T): T;
  refreshDuration(): void;
  setAuthNotice(v: string | null): void;
  setVideoMeta(v: VideoMeta | null): void;
  setVideoError(v: VideoError | null): void;
  setSignedIn(v: boolean): void;
  setAccount(v: unknown): void;
  setActivePanel(v: PanelId): void;
  toggleSidePanel(): void;
  setAccountOpen(v: boolean): void;
  setExportOpen(v: boolean): void;
  setPublishOpen(v: boolean): void;
  setShowGrid(v: boolean): void;
  setShowRulers(v: boolean): void;
  setShowSafeZones(v: boolean): void;
}

export type AppState = AppStateData & AppActions;

const INITIAL_EXPORTING: ExportProgress = { active: false, frame: 0, total: 0, cancel: false, startedAt: null, diag: '' };

function loadCartoKey(): string {
  return getSecret(CARTO_KEY_SECRET) ?? '';
}

function initialData(): AppStateData {
  const project = newProjectSettings();
  return {
    project, projectPath: null, projectGen: 0, dirty: false,
    sources: [], importing: false, importError: null, activityGuess: null, gpmfScan: null, sourceFlash: null,
    videoMeta: null, videoError: null, videoMissing: false,
    gauges: [], selectedId: null, selectedIds: [], selectedClipIds: [], clipboard: null,
    canUndo: false, canRedo: false,
    profiles: [], activeProfileId: null, library: [],
    currentTime: 0, playing: false, duration: 0,
    signedIn: false, email: readPref(EMAIL_PREF), account: null, authNotice: null,
    cartoKey: loadCartoKey(),
    activePanel: 'data', sidePanelCollapsed: false, accountOpen: false, publishOpen: false, exportOpen: false,
    showGrid: false, showRulers: false, showSafeZones: true,
    exportSettings: initialExportSettings(),
    exporting: { ...INITIAL_EXPORTING },
  };
}

// Each store keeps its own history and saved baseline, so a new one starts
// fresh without reloading the module.
export const createAppStore = () => create<AppState>()((set, get) => {
  const history: History<HistorySnapshot> = createHistory<HistorySnapshot>(
    () => historySnapshot(get()),
    (canUndo, canRedo) => set({ canUndo, canRedo }),
  );
  let savedBaseline: SavedBaseline | null = null;

  const record = (key?: string) => {
    history.push(key);
  };
  const step = (key?: string) => {
    record(key);
    set({ dirty: true });
  };

  const refreshDuration = () => {
    const s = get();
    if (!s.project.videoPath) s.setDuration(sourcesDuration(s.sources));
  };

  const mapClips = (change: (clip: Clip) => Clip | null): boolean => {
    let changed = false;
    const gauges = get().gauges.map((g) => {
      if (!g.timeline) return g;
      let touched = false;
      const clips = g.timeline.clips.map((c) => {
        const next = change(c);
        if (next === null || next === c) return c;
        touched = true;
        return next;
      });
      if (!touched) return g;
      changed = true;
      return { ...g, timeline: { ...g.timeline, clips } };
    });
    if (changed) set({ gauges });
    return changed;
  };

  const findClip = (clipId: string): Clip | undefined => {
    for (const g of get().gauges) {
      const c = g.timeline?.clips.find((x) => x.id === clipId);
      if (c) return c;
    }
    return undefined;
  };

  const applyChannelsTo = (ids: ReadonlySet<string>, channels: Record<string, Channel | undefined>) =>
    mapClips((c) => {
      if (!ids.has(c.id)) return null;
      const next = { ...c.channels };
      for (const [key, value] of Object.entries(channels)) {
        if (value === undefined) delete next[key];
        else next[key] = deepClone(value);
      }
      return { ...c, channels: next };
    });

  const restoreSnapshot = (snap: HistorySnapshot) => {
    const s = get();
    const project: ProjectSettings = { ...s.project };
    const target = project as unknown as Record<string, unknown>;
    const from = snap.project as unknown as Record<string, unknown>;
    for (const f of PROJECT_HISTORY_FIELDS) {
      if (from[f] === undefined) delete target[f];
      else target[f] = from[f];
    }
    let exportSettings = s.exportSettings;
    const r0 = s.project.resolution;
    if (project.resolution.width !== r0.width || project.resolution.height !== r0.height) {
      exportSettings = { ...exportSettings, width: project.resolution.width, height: project.resolution.height };
    }
    if (project.fps !== s.project.fps) exportSettings = { ...exportSettings, fps: project.fps };
    const videoChanged = (project.videoPath ?? '') !== (s.project.videoPath ?? '');
    const videoPatch = videoChanged ? { videoMeta: null, gpmfScan: null, videoMissing: false } : {};
    const duration = project.videoPath
      ? videoChanged ? snap.duration : s.duration
      : sourcesDuration(snap.sources);
    let gauges = snap.gauges;
    if (duration > 0 && duration !== snap.duration) {
      gauges = retimeFullClips(gauges, snap.duration > 0 ? snap.duration : 10, duration);
    }
    const selection = pruneSelection(gauges, {
      selectedId: null,
      selectedIds: snap.selectedIds,
      selectedClipIds: s.selectedClipIds,
    });
    selection.selectedId = selection.selectedIds.at(-1) ?? null;
    const b = savedBaseline;
    const clean =
      b !== null && gauges === b.gauges && snap.sources === b.sources && snap.activeProfileId === b.activeProfileId &&
      duration === b.duration && sameMembers(project, b.project);
    set({
      project, exportSettings, ...videoPatch, duration, gauges, sources: snap.sources,
      activeProfileId: snap.activeProfileId, ...selection, currentTime: Math.min(s.currentTime, duration), dirty: !clean,
    });
  };

  return {
    ...initialData(),
    ...createClipActions(get, (patch) => set(patch as Partial<AppState>), step),

    setProject(patch, key) {
      const s = get();
      const old = s.project;
      const p = patch as Record<string, unknown>;
      const o = old as unknown as Record<string, unknown>;
      const historyChange = PROJECT_HISTORY_FIELDS.some((f) => f in p && !deepEqual(p[f], o[f]));
      if (historyChange) record(key);
      const project: ProjectSettings = { ...old, ...patch };
      if (typeof project.inPoint === 'number' && typeof project.outPoint === 'number' && project.inPoint >= project.outPoint) {
        if ('inPoint' in patch) delete project.outPoint;
        else delete project.inPoint;
      }
      const changes: Partial<AppStateData> = { project, dirty: true };
      if ('videoPath' in patch) {
        changes.videoMissing = false;
        const newPath = patch.videoPath ?? '';
        const oldPath = old.videoPath ?? '';
        if (newPath !== oldPath) {
          changes.videoMeta = null;
          changes.gpmfScan = null;
          if (newPath !== '') changes.videoError = null;
        } else if (newPath !== '' && s.videoMissing) {
          changes.videoError = null;
        }
      }
      let gauges = s.gauges;
      if (patch.resolution && (patch.resolution.width !== old.resolution.width || patch.resolution.height !== old.resolution.height)) {
        gauges = collaborators.relayoutGauges(gauges, old.resolution, patch.resolution);
      }
      if (patch.unitSystem && patch.unitSystem !== old.unitSystem) {
        gauges = convertGaugeUnits(gauges, patch.unitSystem, old.unitSystem);
      }
      if (gauges !== s.gauges) changes.gauges = gauges;
      set(changes);
      if ('videoPath' in patch && !patch.videoPath) refreshDuration();
    },

    resetProject() {
      history.clear();
      collaborators.clearImageCache();
      const project = newProjectSettings();
      set((s) => ({
        projectGen: s.projectGen + 1, project, gauges: [], sources: [], selectedId: null, selectedIds: [],
        selectedClipIds: [], clipboard: null, currentTime: 0, playing: false, duration: 0, activeProfileId: null,
        projectPath: null, importing: false, importError: null, activityGuess: null, gpmfScan: null, sourceFlash: null,
        videoMeta: null, videoError: null, videoMissing: false, activePanel: 'data',
      }));
      get().markSaved();
      set((s) => ({
        exportSettings: {
          ...s.exportSettings, inSec: 0, outSec: 0,
          width: project.resolution.width, height: project.resolution.height, fps: project.fps,
        },
      }));
    },

    matchVideoFormat() {
      const meta = get().videoMeta;
      if (!meta || !(meta.width > 0) || !(meta.height > 0)) return;
      const fps = typeof meta.fps === 'number' && meta.fps > 0 ? meta.fps : undefined;
      get().setProject({ resolution: { width: meta.width, height: meta.height }, ...(fps ? { fps } : {}) });
      set((s) => ({
        exportSettings: { ...s.exportSettings, width: meta.width, height: meta.height, ...(fps ? { fps } : {}) },
      }));
    },

    applyDefaultsToGauges() {
      const { gauges, project } = get();
      const next = gauges.map((g) => {
        const copy = deepClone(g);
        collaborators.applyLook(copy.style, project.look, copy.variant);
        collaborators.applyValueDefaults(copy.value, project.defaults);
        if (!collaborators.untitledKinds.has(copy.kind)) copy.showTitle = project.defaults.showTitle;
        return copy;
      });
      get().setGauges(next);
    },

    setGauges(list, recordStep = true, key) {
      if (recordStep) step(key);
      set((s) => ({ gauges: list, ...pruneSelection(list, s) }));
    },

    addGauge(gauge) {
      step();
      set((s) => ({ gauges: [...s.gauges, gauge], selectedId: gauge.id, selectedIds: [gauge.id] }));
    },

    updateGauge(id, patch) {
      step();
      set((s) => ({ gauges: s.gauges.map((g) => (g.id === id ? { ...g, ...patch } : g)) }));
    },

    patchGaugeDeep(id, change, key = id) {
      const gauge = get().gauges.find((g) => g.id === id);
      if (!gauge) return;
      const copy = deepClone(gauge);
      change(copy);
      if (deepEqual(copy, gauge)) return;
      step(key);
      set((s) => ({ gauges: s.gauges.map((g) => (g.id === id ? copy : g)) }));
    },

    removeGauge(id) {
      step();
      set((s) => {
        const gauges = s.gauges.filter((g) => g.id !== id);
        return { gauges, ...pruneSelection(gauges, s) };
      });
    },

    select(id, toggle) {
      if (id === null) {
        set({ selectedId: null, selectedIds: [] });
        return;
      }
      if (!toggle) {
        set({ selectedId: id, selectedIds: [id] });
        return;
      }
      const ids = get().selectedIds;
      if (ids.includes(id)) {
        const selectedIds = ids.filter((x) => x !== id);
        set({ selectedIds, selectedId: selectedIds.at(-1) ?? null });
      } else {
        set({ selectedIds: [...ids, id], selectedId: id });
      }
    },

    undo() {
      const snap = history.undo();
      if (snap) restoreSnapshot(snap);
    },
    redo() {
      const snap = history.redo();
      if (snap) restoreSnapshot(snap);
    },
    clearHistory() {
      history.clear();
    },

    setProfiles(list) {
      const profiles: Profile[] = [];
      for (const raw of list) {
        if (!raw || typeof raw !== 'object' || typeof (raw as Profile).id !== 'string') continue;
        const p = raw as Profile;
        const gauges = (Array.isArray(p.gauges) ? p.gauges : [])
          .map((g) => collaborators.importGauge(g))
          .filter((g): g is Gauge => g !== null);
        profiles.push({ ...p, name: typeof p.name === 'string' ? p.name : p.id, gauges });
      }
      set({ profiles });
    },

    setActiveProfile(id) {
      const previous = get().activeProfileId;
      history.mapSnapshots((snap) => (snap.activeProfileId === previous ? { ...snap, activeProfileId: id } : snap));
      set({ activeProfileId: id });
    },

    applyProfile(profile, given) {
      const s = get();
      step();
      const gauges = given ?? fitGaugesToProject(deepClone(profile.gauges ?? []), profile.frame, {
        resolution: s.project.resolution, unitSystem: s.project.unitSystem, duration: s.duration, sources: s.sources,
      });
      const fontPaths = s.project.fontPaths ?? [];
      const extra = (profile.fontPaths ?? []).filter((p) => !fontPaths.includes(p));
      const project = extra.length ? { ...s.project, fontPaths: [...fontPaths, ...extra] } : s.project;
      set({ gauges, project, activeProfileId: profile.id, ...pruneSelection(gauges, s) });
    },

    setLibrary(list) {
      const library: LibraryItem[] = [];
      for (const raw of list) {
        if (!raw || typeof raw !== 'object' || typeof (raw as LibraryItem).id !== 'string') continue;
        const item = raw as LibraryItem;
        const gauge = collaborators.importGauge(item.gauge);
        if (!gauge) continue;
        library.push({ ...item, gauge, name: typeof item.name === 'string' ? item.name : gauge.title });
      }
      set({ library });
    },

    setDuration(seconds) {
      const s = get();
      const duration = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
      const changes: Partial<AppStateData> = { duration, currentTime: Math.min(s.currentTime, duration) };
      if (duration > 0) {
        const gauges = retimeFullClips(s.gauges, s.duration > 0 ? s.duration : 10, Math.max(duration, 1 / s.project.fps));
        if (gauges !== s.gauges) changes.gauges = gauges;
      }
      const { inPoint, outPoint } = s.project;
      const clearIn = typeof inPoint === 'number' && inPoint >= duration;
      const clearOut = typeof outPoint === 'number' && outPoint > duration;
      if (clearIn || clearOut) {
        const project = { ...s.project };
        if (clearIn) delete project.inPoint;
        if (clearOut) delete project.outPoint;
        changes.project = project;
      }
      set(changes);
    },

    setCurrentTime(seconds) {
      set({ currentTime: seconds });
    },
    setPlaying(playing) {
      set({ playing });
    },
    togglePlay() {
      const s = get();
      if (s.playing) {
        set({ playing: false });
        return;
      }
      set({ currentTime: playStartTime(s.currentTime, s.duration, s.project), playing: true });
    },

    addSource(source) {
      step();
      set((s) => ({ sources: [...s.sources, source], gauges: assignGaugeSources(s.gauges, [...s.sources, source]) }));
      const s = get();
      if (!s.project.videoPath && source.offsetSec < 0) set(shiftProjectRight(s, -source.offsetSec));
      refreshDuration();
    },
    removeSource(id) {
      step();
      set((s) => ({ sources: s.sources.filter((x) => x.id !== id) }));
      refreshDuration();
    },
    updateSource(id, patch, key) {
      step(key);
      set((s) => {
        const sources = s.sources.map((x) => {
          if (x.id !== id) return x;
          const offsetSec = offsetForNewTrack(x, patch);
          return offsetSec === undefined ? { ...x, ...patch } : { ...x, ...patch, offsetSec };
        });
        return patch.track ? { sources, gauges: assignGaugeSources(s.gauges, sources) } : { sources };
      });
      refreshDuration();
    },

    moveClips(ids, delta, recordStep = true) {
      const wanted = new Set(ids);
      if (recordStep) step();
      mapClips((c) => {
        if (!wanted.has(c.id)) return null;
        const start = Math.max(0, c.start + delta);
        return { ...c, start, end: start + (c.end - c.start) };
      });
    },

    ensureChannel(clipId, channel, kind) {
      const clip = findClip(clipId);
      if (!clip || clip.channels[channel]) return;
      step();
      applyChannelsTo(new Set([clipId]), { [channel]: { kind, enabled: true, keys: [] } });
    },

    applyChannels(clipId, channels) {
      step();
      applyChannelsTo(new Set([clipId]), channels);
    },

    applyChannelsMany(clipIds, channels) {
      if (clipIds.length === 0) return;
      step();
      applyChannelsTo(new Set(clipIds), channels);
    },

    setExportSettings(patch) {
      const exportSettings = { ...get().exportSettings, ...patch };
      saveExportPrefs(exportSettings);
      set({ exportSettings });
    },

    setExporting(patch) {
      const current = get().exporting;
      const next: ExportProgress = { ...current, ...patch };
      if (patch.active === true && !current.active) next.startedAt = Date.now();
      if (patch.active === false) next.startedAt = null;
      set({ exporting: next });
    },

    setCartoKey(key) {
      const trimmed = key.trim();
      if (trimmed) setSecret(CARTO_KEY_SECRET, trimmed);
      else removeSecret(CARTO_KEY_SECRET);
      collaborators.setMapCartoKey(trimmed);
      set({ cartoKey: trimmed });
    },

    setEmail(address) {
      if (address) writePref(EMAIL_PREF, address);
      else removePref(EMAIL_PREF);
      set({ email: address || null });
    },

    markSaved() {
      const s = get();
      savedBaseline = {
        gauges: s.gauges, sources: s.sources, project: s.project, activeProfileId: s.activeProfileId, duration: s.duration,
      };
      set({ dirty: false });
    },

    pushHistory: record,
    withoutHistory: (run) => history.withoutHistory(run),
    refreshDuration,

    setAuthNotice: (authNotice) => set({ authNotice }),
    setVideoMeta: (videoMeta) => set({ videoMeta }),
    setVideoError: (videoError) => set({ videoError }),
    setSignedIn: (signedIn) => set({ signedIn }),
    setAccount: (account) => set({ account }),
    setActivePanel: (activePanel) => set({ activePanel }),
    toggleSidePanel: () => set((s) => ({ sidePanelCollapsed: !s.sidePanelCollapsed })),
    setAccountOpen: (accountOpen) => set({ accountOpen }),
    setExportOpen: (exportOpen) => set({ exportOpen }),
    setPublishOpen: (publishOpen) => set({ publishOpen }),
    setShowGrid: (showGrid) => set({ showGrid }),
    setShowRulers: (showRulers) => set({ showRulers }),
    setShowSafeZones: (showSafeZones) => set({ showSafeZones }),
  };
});

export const useAppStore = createAppStore();

collaborators.setMapCartoKey(useAppStore.getState().cartoKey);

function sameMembers(a: ProjectSettings, b: ProjectSettings): boolean {
  const ra = a as unknown as Record<string, unknown>;
  const rb = b as unknown as Record<string, unknown>;
  const keys = new Set([...Object.keys(ra), ...Object.keys(rb)]);
  for (const k of keys) if (ra[k] !== rb[k]) return false;
  return true;
}

export function historySnapshot(s: AppStateData): HistorySnapshot {
  return {
    gauges: s.gauges, unitSystem: s.project.unitSystem, duration: s.duration, sources: s.sources,
    project: s.project, activeProfileId: s.activeProfileId, selectedIds: s.selectedIds,
  };
}

// Records one undo step (merged with the previous one when the key matches
// and the merge rules hold). Feature modules call it before they change the
// store.
export function pushHistory(key?: string): void {
  useAppStore.getState().pushHistory(key);
}

export function withoutHistory<T>(run: () => T): T {
  return useAppStore.getState().withoutHistory(run);
}

export function currentFrame(): { width: number; height: number; duration: number; unitSystem: ProjectSettings['unitSystem'] } {
  const s = useAppStore.getState();
  return { width: s.project.resolution.width, height: s.project.resolution.height, duration: s.duration, unitSystem: s.project.unitSystem };
}

export function refreshDuration(): void {
  useAppStore.getState().refreshDuration();
}

// An editing step taken by a feature module outside the store's own actions:
// records the undo step first and marks the project changed.
export function recordEdit(key?: string): void {
  pushHistory(key);
  useAppStore.setState({ dirty: true });
}
