// The browser editor's key-value store: one IndexedDB object store that keeps
// file and folder handles, library copies and other subsystems' records.

export const BROWSER_DB_NAME = 'tessaloom-files';
export const BROWSER_DB_VERSION = 1;
export const BROWSER_DB_STORE = 'items';
const SAVE_FAILED = 'Browser storage could not save this item.';

let dbRequest: Promise<IDBDatabase> | null = null;

export function openBrowserDb(): Promise<IDBDatabase> {
  if (dbRequest) return dbRequest;
  const pending = new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open(BROWSER_DB_NAME, BROWSER_DB_VERSION);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(BROWSER_DB_STORE)) db.createObjectStore(BROWSER_DB_STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('Browser storage is unavailable.'));
    request.onblocked = () => reject(new Error('Browser storage is blocked by another tab.'));
  });
  dbRequest = pending;
  pending.catch(() => {
    if (dbRequest === pending) dbRequest = null;
  });
  return pending;
}

function read<T>(make: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  return openBrowserDb().then(
    (db) =>
      new Promise<T>((resolve, reject) => {
        const request = make(db.transaction(BROWSER_DB_STORE, 'readonly').objectStore(BROWSER_DB_STORE));
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error ?? new Error('Browser storage could not read this item.'));
      }),
  );
}

// Every key that starts with `prefix`, also those whose next character is
// U+FFFF or beyond: up to the prefix's successor, exclusive.
function prefixRange(prefix: string): IDBKeyRange {
  const last = prefix.charCodeAt(prefix.length - 1);
  if (prefix === '' || last === 0xffff) return IDBKeyRange.lowerBound(prefix);
  return IDBKeyRange.bound(prefix, prefix.slice(0, -1) + String.fromCharCode(last + 1), false, true);
}

export function browserStore<T = unknown>(key: string): Promise<T | undefined> {
  return read((store) => store.get(key) as IDBRequest<T | undefined>);
}

export async function putBrowserStore(key: string, value: unknown): Promise<void> {
  const db = await openBrowserDb();
  await new Promise<void>((resolve, reject) => {
    let tx: IDBTransaction;
    try {
      tx = db.transaction(BROWSER_DB_STORE, 'readwrite');
      const store = tx.objectStore(BROWSER_DB_STORE);
      if (value === undefined) store.delete(key);
      else store.put(value, key);
    } catch (error) {
      reject(error instanceof Error ? error : new Error(SAVE_FAILED));
      return;
    }
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error ?? new Error(SAVE_FAILED));
    tx.onabort = () => reject(tx.error ?? new Error(SAVE_FAILED));
  });
}

export function listBrowserStore<T = unknown>(prefix: string): Promise<T[]> {
  return read((store) => store.getAll(prefixRange(prefix)) as IDBRequest<T[]>);
}

export async function listBrowserKeys(prefix: string): Promise<string[]> {
  const keys = await read((store) => store.getAllKeys(prefixRange(prefix)));
  return keys.filter((k): k is string => typeof k === 'string' && k.startsWith(prefix));
}
