// What the bridge reports and what a send hands to it, the same on the
// desktop and in the browser editor.

export interface ResolveStatus {
  running: boolean;
  project: string | null;
  timeline: string | null;
  fps: number | null;
  width: number | null;
  height: number | null;
  videoTracks: number | null;
  startFrame: number | null;
  ageSecs: number | null;
  version: string | null;
}

export interface BridgeInstallState {
  installed: boolean;
  upToDate: boolean;
  path: string;
  version: string | null;
}

export interface BridgeJobResult {
  ok: boolean;
  message: string;
  frame: number | null;
}

// One layer file and its rectangle as fractions of the export frame.
export interface Layer {
  path: string;
  name: string;
  x: number;
  y: number;
  w: number;
  h: number;
}

export type ResolveMode = 'single' | 'separate';
export type ResolvePosition = 'start' | 'playhead';
