export { runExport, exportFrameCount } from './runExport';
export { exportOutputPath, frameDigits, pathSeparator, replaceUnsafeChars, safeFileName, sanitizeFilePrefix } from './fileNames';
export { loopSizes } from './loopSizes';
export { withTimeout, untilCancelled } from './waits';
export { probeVideoEncoder, measureEncoderSpeed, encodeWithWebCodecs } from './webCodecs';
export type { ExportResult, ExportTiming, ExportOverrides } from './exportTypes';
