import 'fake-indexeddb/auto';
import { describe, expect, it, vi } from 'vitest';
import { browserStore } from '../browser/browserDb';
import { CARTO_KEY_SECRET, getSecret, removeSecret, secretWritesSettled, setSecret } from './secrets';

describe('secrets in the browser editor', () => {
  it('seals the CARTO key with a key that cannot leave the browser', async () => {
    setSecret(CARTO_KEY_SECRET, 'carto-secret-value');
    await secretWritesSettled();
    const sealed = await browserStore<{ iv: Uint8Array; data: ArrayBuffer }>('secret:overlay.cartoKey');
    expect(sealed).toBeDefined();
    expect(new TextDecoder().decode(sealed!.data)).not.toContain('carto-secret-value');
    const key = await browserStore<CryptoKey>('secret:seal');
    expect(key?.extractable).toBe(false);
    await expect(crypto.subtle.exportKey('raw', key!)).rejects.toThrow();

    removeSecret(CARTO_KEY_SECRET);
    expect(getSecret(CARTO_KEY_SECRET)).toBeNull();
    await secretWritesSettled();
    expect(await browserStore('secret:overlay.cartoKey')).toBeUndefined();
  });

  it('loads what was stored before the page started', async () => {
    setSecret(CARTO_KEY_SECRET, 'kept');
    await secretWritesSettled();
    // A fresh module instance has nothing in memory until it loads.
    vi.resetModules();
    const fresh = await import('./secrets');
    expect(fresh.getSecret(CARTO_KEY_SECRET)).toBeNull();
    await fresh.loadSecrets();
    expect(fresh.getSecret(CARTO_KEY_SECRET)).toBe('kept');
  });
});
