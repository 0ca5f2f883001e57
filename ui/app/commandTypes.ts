// Shapes that travel through the command wrapper.

export type { GeoPoint, Gate, Track } from '../telemetry/track';

export interface ProjectEntry {
  file: string;
  folder: string | null;
  thumbnail: string | null;
  mtimeMs: number;
}
export interface WatchDirEntry {
  path: string;
  size: number;
  mtimeMs: number;
  [key: string]: unknown;
}
export interface DialogFilter {
  name: string;
  extensions: string[];
}
export interface DialogOptions {
  multiple?: boolean;
  directory?: boolean;
  defaultPath?: string;
  filters?: DialogFilter[];
  title?: string;
}
export interface VideoBeginExtra {
  bitrateMbps?: number;
  source?: string;
  sourceIn?: number;
  burnContainer?: string;
}

// The text a caller shows for a failure: an error's message, or the native
// message string as it came.
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
