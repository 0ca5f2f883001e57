// The user's secrets: the account session token and the CARTO key. Never in
// local storage: on the desktop the shell keeps them in the keyring (or its
// sealed file); in the browser editor the CARTO key lives in IndexedDB sealed
// with a WebCrypto key that cannot be exported. `loadSecrets` runs before the
// interface mounts, so reads are synchronous afterwards; writes go out in the
// order they were made.
import { invoke } from '../bridge/core';
import { isDesktop } from '../platform';
import { browserStore, putBrowserStore } from '../browser/browserDb';

export const CARTO_KEY_SECRET = 'overlay.cartoKey';
export const SESSION_SECRET = 'overlay.session';
const DESKTOP_SECRETS = [SESSION_SECRET, CARTO_KEY_SECRET] as const;
// The browser editor's session belongs to the site that serves it.
const BROWSER_SECRETS = [CARTO_KEY_SECRET] as const;

const SEAL_KEY = 'secret:seal';
const sealedKey = (name: string) => `secret:${name}`;

const memory = new Map<string, string>();
let writes: Promise<void> = Promise.resolve();

interface Sealed {
  iv: Uint8Array<ArrayBuffer>;
  data: ArrayBuffer;
}

async function sealingKey(create: boolean): Promise<CryptoKey | null> {
  const stored = await browserStore<CryptoKey>(SEAL_KEY);
  if (stored || !create) return stored ?? null;
  const key = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
  await putBrowserStore(SEAL_KEY, key);
  return key;
}

async function browserRead(name: string): Promise<string | null> {
  const sealed = await browserStore<Sealed>(sealedKey(name));
  if (!sealed) return null;
  const key = await sealingKey(false);
  if (!key) return null;
  try {
    const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: sealed.iv }, key, sealed.data);
    return new TextDecoder().decode(plain);
  } catch {
    return null;
  }
}

async function browserWrite(name: string, value: string | null): Promise<void> {
  if (value === null) {
    await putBrowserStore(sealedKey(name), undefined);
    return;
  }
  const key = await sealingKey(true);
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const data = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key!, new TextEncoder().encode(value));
  await putBrowserStore(sealedKey(name), { iv, data } satisfies Sealed);
}

async function read(name: string): Promise<string | null> {
  if (isDesktop()) {
    const value = await invoke<string | null>('plugin:secrets|get', { name });
    return typeof value === 'string' ? value : null;
  }
  return (BROWSER_SECRETS as readonly string[]).includes(name) ? browserRead(name) : null;
}

async function write(name: string, value: string | null): Promise<void> {
  if (isDesktop()) {
    if (value === null) await invoke('plugin:secrets|remove', { name });
    else await invoke('plugin:secrets|set', { name, value });
    return;
  }
  if ((BROWSER_SECRETS as readonly string[]).includes(name)) await browserWrite(name, value);
}

// A secret that cannot be read counts as absent; the message never holds its value.
export async function loadSecrets(): Promise<void> {
  const names = isDesktop() ? DESKTOP_SECRETS : BROWSER_SECRETS;
  await Promise.all(
    names.map(async (name) => {
      try {
        const value = await read(name);
        if (value !== null) memory.set(name, value);
      } catch (error) {
        console.error(`cannot read the secret ${name}:`, String(error instanceof Error ? error.message : error));
      }
    }),
  );
}

function persist(name: string, value: string | null): void {
  writes = writes
    .then(() => write(name, value))
    .catch((error: unknown) => {
      console.error(`cannot store the secret ${name}:`, String(error instanceof Error ? error.message : error));
    });
}

export function getSecret(name: string): string | null {
  return memory.get(name) ?? null;
}

export function setSecret(name: string, value: string): void {
  memory.set(name, value);
  persist(name, value);
}

export function removeSecret(name: string): void {
  memory.delete(name);
  persist(name, null);
}

// Settles once every write made so far has reached the store.
export function secretWritesSettled(): Promise<void> {
  return writes;
}
