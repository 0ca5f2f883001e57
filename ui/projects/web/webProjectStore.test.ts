import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it } from 'vitest';
import type { ProjectFile } from '../../editor/project/projectFile';
import {
  SIGN_IN_TO_ACCOUNT, deleteWebProject, downloadName, getWebProject, listWebProjects, projectHash, projectIdFromHash,
  saveWebProject, webProjectKey,
} from './webProjectStore';
import { setWebUser } from './webSession';

const file = (name: string) => ({ schemaVersion: 1, project: { name }, gauges: [], sources: [], activeProfileId: null, duration: 0 }) as unknown as ProjectFile;

describe('web project records', () => {
  beforeEach(() => setWebUser('ann'));

  it('keys encode the account and id, and need an id', () => {
    expect(webProjectKey('a:b/c', 'x y')).toBe('project:a%3Ab%2Fc:x%20y');
    expect(() => webProjectKey('ann', '')).toThrow('Missing project ID.');
  });

  it('lists an account\'s records newest first, never another account\'s', async () => {
    const a = await saveWebProject('ann', file('First'));
    await new Promise((r) => setTimeout(r, 5));
    const b = await saveWebProject('ann', file('Second'));
    setWebUser('ann:x');
    await saveWebProject('ann:x', file('Other'));
    setWebUser('ann');
    expect((await listWebProjects('ann')).map((r) => r.file.project.name)).toEqual(['Second', 'First']);
    expect((await getWebProject('ann', a.id))?.id).toBe(a.id);
    await deleteWebProject('ann', b.id);
    expect(await getWebProject('ann', b.id)).toBeNull();
    expect(await getWebProject('ann', 'unknown')).toBeNull();
  });

  it('refuses another account, a signed-out session, and a change of user mid-access', async () => {
    await expect(listWebProjects('bob')).rejects.toThrow(SIGN_IN_TO_ACCOUNT);
    setWebUser(null);
    await expect(saveWebProject('ann', file('x'))).rejects.toThrow(SIGN_IN_TO_ACCOUNT);
    setWebUser('ann');
    const pending = listWebProjects('ann');
    setWebUser('bob');
    await expect(pending).rejects.toThrow(SIGN_IN_TO_ACCOUNT);
  });

  it('a stored record is a copy, not the live snapshot', async () => {
    const live = file('Live');
    const saved = await saveWebProject('ann', live);
    live.project.name = 'Changed';
    expect((await getWebProject('ann', saved.id))?.file.project.name).toBe('Live');
  });
});

it.each([
  ['abc', '#project=abc'], ['a b&c', '#project=a%20b%26c'], [null, '#projects'],
])('fragment of %j', (id, hash) => {
  expect(projectHash(id)).toBe(hash);
  expect(projectIdFromHash(hash)).toBe(id);
});

it.each([['Ride: up/down', 'Ride- up-down.overlay.json'], ['  ', 'project.overlay.json'], ['a*?"<>|\\b', 'a-------b.overlay.json']])(
  'download name of %j', (name, expected) => expect(downloadName(name)).toBe(expected));
