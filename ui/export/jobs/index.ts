export { ExportProgressDialog, exportPercent } from './ExportProgressDialog';
export { useExportEta } from './exportEta';
export { useExportJobs, type ExportOutcome } from './exportJobsStore';
export { LAP_FIELDS, LAP_ROLL_SEC, lapExportSource, runLapExports, type LapChoice } from './lapExports';
export { runExportJob, type ExportJob } from './runExportJob';
