// The browser editor's projects: one record per project in the browser file
// store, kept apart per account. Every access checks the signed-in user
// before and after, so a sign-out or a change of user in the meantime fails.
import { browserStore, listBrowserStore, putBrowserStore } from '../../app/browser/browserDb';
import { deepClone } from '../../app/store/jsonData';
import type { ProjectFile } from '../../editor/project/projectFile';
import { webUserId } from './webSession';

export interface WebProjectRecord {
  id: string;
  accountId: string;
  updatedAt: number;
  file: ProjectFile;
}

export const SIGN_IN_TO_ACCOUNT = 'Sign in to this account to access its projects.';
export const MISSING_PROJECT_ID = 'Missing project ID.';

function checkAccount(account: string): void {
  if (!account || webUserId() !== account) throw new Error(SIGN_IN_TO_ACCOUNT);
}

async function guarded<T>(account: string, access: () => Promise<T>): Promise<T> {
  checkAccount(account);
  const result = await access();
  checkAccount(account);
  return result;
}

export const webProjectPrefix = (account: string): string => `project:${encodeURIComponent(account)}:`;

export function webProjectKey(account: string, id: string): string {
  if (!id) throw new Error(MISSING_PROJECT_ID);
  return webProjectPrefix(account) + encodeURIComponent(id);
}

const isRecord = (v: unknown): v is WebProjectRecord =>
  !!v && typeof v === 'object' && typeof (v as WebProjectRecord).id === 'string' && !!(v as WebProjectRecord).file;

export async function listWebProjects(account: string): Promise<WebProjectRecord[]> {
  const all = await guarded(account, () => listBrowserStore(webProjectPrefix(account)));
  return all.filter((r): r is WebProjectRecord => isRecord(r) && r.accountId === account).sort((a, b) => b.updatedAt - a.updatedAt);
}

export async function getWebProject(account: string, id: string): Promise<WebProjectRecord | null> {
  const key = webProjectKey(account, id);
  const record = await guarded(account, () => browserStore(key));
  return isRecord(record) && record.accountId === account && record.id === id ? record : null;
}

export async function saveWebProject(account: string, file: ProjectFile, id: string = crypto.randomUUID()): Promise<WebProjectRecord> {
  const key = webProjectKey(account, id);
  const record: WebProjectRecord = { id, accountId: account, updatedAt: Date.now(), file: deepClone(file) };
  await guarded(account, () => putBrowserStore(key, record));
  return record;
}

export async function deleteWebProject(account: string, id: string): Promise<void> {
  const key = webProjectKey(account, id);
  await guarded(account, () => putBrowserStore(key, undefined));
}

export function projectHash(id: string | null): string {
  return id ? `#project=${encodeURIComponent(id)}` : '#projects';
}

export function projectIdFromHash(hash: string): string | null {
  const id = new URLSearchParams(hash.replace(/^#/, '')).get('project');
  return id || null;
}

export function downloadName(name: string): string {
  return (name.replace(/[\\/:*?"<>|]/g, '-').trim() || 'project') + '.overlay.json';
}
