export {
  CARTO_KEY_PREF, EMAIL_PREF, PROJECT_HISTORY_FIELDS, createAppStore, currentFrame, historySnapshot, pushHistory, recordEdit,
  refreshDuration, useAppStore, withoutHistory,
} from './appStore';
export type { AppActions, AppState, AppStateData, ExportProgress, HistorySnapshot, PanelId, VideoError } from './appStore';
export { linkStoreCollaborators } from './collaborators';
export type { StoreCollaborators } from './collaborators';
export {
  DEFAULT_EXPORT_SETTINGS, EXPORT_PREFS_KEY, EXPORT_PREF_FIELDS, loadExportPrefs, parseExportPrefs,
} from './exportPrefs';
export type { ExportFormat, ExportPrefs, ExportSettings } from './exportPrefs';
export {
  assignGaugeSources, cloneClip, convertGaugeUnits, fitGaugesToProject, pruneSelection, retimeFullClips, shiftKeyframes,
  sourceLabel, sourcesDuration,
} from './gaugeHelpers';
export { HISTORY_LIMIT, HISTORY_MERGE_WINDOW_MS } from './history';
export { deepClone, deepEqual, newId } from './jsonData';
export * from './projectModel';
export { readPref, removePref, writePref } from './storage';
export { MAX_REPEAT_COPIES, clipboardEntries } from './clipActions';
export type { ClipActions, ClipboardEntry } from './clipActions';
export {
  activeClipOf, canSplitAt, findClip, fpsOf, frameOf, newClipId, snapToFrame, splitClip, splittableClips, timelineExtent,
} from './clipEdits';
export type { FoundClip } from './clipEdits';
