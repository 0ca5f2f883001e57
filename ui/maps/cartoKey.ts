// The CARTO key the tile loader sends, held in memory only: the settings keep
// it encrypted as a secret and hand it over through `setMapCartoKey`.

let currentCartoKey = '';

export function mapCartoKey(): string {
  return currentCartoKey;
}

// Answers whether the key changed.
export function replaceMapCartoKey(key: string): boolean {
  const trimmed = key.trim();
  if (trimmed === currentCartoKey) return false;
  currentCartoKey = trimmed;
  return true;
}

export function cartoKeyFor(provider: string): string | null {
  return provider.startsWith('carto') && currentCartoKey ? currentCartoKey : null;
}
