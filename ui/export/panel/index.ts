export { ExportDialogHost, ExportPanel } from './ExportPanel';
export { useExportPresets, parseExportPresets, samePresetTarget, EXPORT_PRESETS_KEY, type ExportPreset } from './presets';
