// The memory between sends: which layer files are complete and which layers
// are already on the target timeline. Anything unreadable counts as nothing
// known, so the worst a damaged file can do is cost a render.
import type { Layer } from '../types';

export interface ManifestLayer extends Layer {
  rendered: boolean;
  sent: boolean;
}

export interface LayerManifest {
  version: 1;
  signature: string;
  mode: string;
  target: string;
  recordFrame?: number;
  degraded: boolean;
  layers: ManifestLayer[];
}

export interface StoredEntry {
  rendered: boolean;
  sent: boolean;
}

export interface StoredManifest {
  target: string;
  recordFrame?: number;
  degraded: boolean;
  entries: Map<string, StoredEntry>;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

export function parseManifest(text: string): StoredManifest | null {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(data) || !Array.isArray(data.layers)) return null;
  const entries = new Map<string, StoredEntry>();
  for (const entry of data.layers) {
    if (!isObject(entry) || typeof entry.path !== 'string') continue;
    entries.set(entry.path, { rendered: entry.rendered === true, sent: entry.sent === true });
  }
  const frame = data.recordFrame;
  return {
    target: typeof data.target === 'string' ? data.target : '',
    recordFrame: typeof frame === 'number' && Number.isSafeInteger(frame) ? frame : undefined,
    degraded: data.degraded === true,
    entries,
  };
}

export interface ResumeState {
  rendered: boolean[];
  sent: boolean[];
  alreadySent: number;
  recordFrame?: number;
  // Some kept file was rendered while tiles or place names were missing.
  keptDegraded: boolean;
}

// What this send may skip. Layers of a degraded render are drawn again, but a
// layer that is already on the same timeline stays there: placing it again
// would put it on the timeline twice.
export async function resumeState(
  paths: readonly string[], stored: StoredManifest | null, target: string, exists: (path: string) => Promise<boolean>,
): Promise<ResumeState> {
  const sameTarget = stored !== null && (target === '' || target === stored.target);
  const entry = (p: string) => stored?.entries.get(p);
  const sent = paths.map((p) => sameTarget && entry(p)?.sent === true);
  const rendered = paths.map((p, i) => entry(p)?.rendered === true && (!stored!.degraded || sent[i]));
  const present = await Promise.all(paths.map((p, i) => (rendered[i] ? exists(p).catch(() => false) : Promise.resolve(false))));
  paths.forEach((_, i) => {
    if (!present[i]) rendered[i] = false;
    if (!rendered[i]) sent[i] = false;
  });
  if (paths.length > 0 && sent.every(Boolean)) {
    sent.fill(false);
    if (stored!.degraded) rendered.fill(false);
  }
  const alreadySent = sent.filter(Boolean).length;
  return {
    rendered,
    sent,
    alreadySent,
    recordFrame: alreadySent > 0 ? stored?.recordFrame : undefined,
    keptDegraded: stored?.degraded === true && rendered.some(Boolean),
  };
}

// Writes one after another, each with the state as it is when its turn comes;
// a failed write only means more work on the next send.
export function manifestWriter(path: string, state: () => LayerManifest, save: (path: string, text: string) => Promise<unknown>) {
  let chain: Promise<void> = Promise.resolve();
  return {
    write(): Promise<void> {
      chain = chain.then(() => save(path, JSON.stringify(state()))).then(() => undefined, () => undefined);
      return chain;
    },
    settled: () => chain,
  };
}
