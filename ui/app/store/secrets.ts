// The user's secrets (the CARTO key). They belong in the shell's protected
// per-user store and never in local storage. Until the shell offers its secret
// operations to the page, they live in page memory only and do not survive a
// restart.

const memory = new Map<string, string>();

export const CARTO_KEY_SECRET = 'overlay.cartoKey';

export function getSecret(name: string): string | null {
  return memory.get(name) ?? null;
}

export function setSecret(name: string, value: string): void {
  memory.set(name, value);
}

export function removeSecret(name: string): void {
  memory.delete(name);
}
