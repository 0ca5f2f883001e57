// Which gallery listing came from which project, so the next publish of the
// same project can update it instead of adding another.
import { readPref, useAppStore, writePref } from '../../app/store';

export const PUBLISHED_KEY = 'overlay.published';

export interface Listing {
  localId: string;
  name?: string;
  description?: string;
}

interface LastPublished extends Listing {
  gen: number;
}

let lastPublished: LastPublished | null = null;

export function publishedKey(email: string | null, projectPath: string | null, profileId: string | null): string | null {
  const address = (email ?? '').trim().toLowerCase();
  if (!address) return null;
  if (!projectPath && !(profileId && !profileId.startsWith('builtin.'))) return null;
  return [address, projectPath ?? '', profileId ?? ''].join('|');
}

function storedListings(): Record<string, unknown> {
  try {
    const parsed: unknown = JSON.parse(readPref(PUBLISHED_KEY) ?? '{}');
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

function asListing(entry: unknown): Listing | null {
  if (typeof entry === 'string') return entry ? { localId: entry } : null;
  if (!entry || typeof entry !== 'object') return null;
  const { localId, name, description } = entry as Record<string, unknown>;
  if (typeof localId !== 'string' || !localId) return null;
  return {
    localId,
    ...(typeof name === 'string' ? { name } : {}),
    ...(typeof description === 'string' ? { description } : {}),
  };
}

function store(key: string, listing: Listing): void {
  const all = storedListings();
  all[key] = { localId: listing.localId, name: listing.name, description: listing.description };
  writePref(PUBLISHED_KEY, JSON.stringify(all));
}

function currentKey(): string | null {
  const s = useAppStore.getState();
  return publishedKey(s.email, s.projectPath, s.activeProfileId);
}

export function existingListing(): Listing | null {
  const key = currentKey();
  const stored = key ? asListing(storedListings()[key]) : null;
  if (stored) return stored;
  const last = lastPublished;
  if (last && last.gen === useAppStore.getState().projectGen) {
    return { localId: last.localId, name: last.name, description: last.description };
  }
  return null;
}

export function rememberPublished(listing: Listing): void {
  lastPublished = { ...listing, gen: useAppStore.getState().projectGen };
  const key = currentKey();
  if (key) store(key, listing);
}

// A project saved under a new path keeps the listing it published as it was.
export function followSavedProjects(): () => void {
  let path = useAppStore.getState().projectPath;
  let gen = useAppStore.getState().projectGen;
  return useAppStore.subscribe((s) => {
    if (s.projectPath === path && s.projectGen === gen) return;
    const moved = s.projectGen === gen && s.projectPath !== path;
    path = s.projectPath;
    gen = s.projectGen;
    if (!moved || !lastPublished || lastPublished.gen !== gen) return;
    const key = currentKey();
    if (key) store(key, lastPublished);
  });
}

export function forgetLastPublishedForTests(): void {
  lastPublished = null;
}
