// Live previews of gauge kinds and whole layouts on a built-in example activity.
export * from './flowLayout';
export * from './previewGauge';
export * from './previewLoop';
export * from './previewTrack';
export { GaugesPreviewCanvas, KindPreviewCanvas } from './PreviewCanvas';
