import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeDirectoryHandle } from '../../app/browser/fakeFileSystem';
import { RESOLVE_FOLDER_KEY } from '../bridgeScript';
import { lockStandIn } from './lockStandIn';
import { NO_ANSWER, browserSendJob } from './sendJob';

const db = vi.hoisted(() => new Map<string, unknown>());
vi.mock('../../app/browser/browserDb', () => ({ browserStore: async (key: string) => db.get(key) }));

const FOLDER = '/directory/f1';
const NOW = Date.UTC(2026, 11, 16, 8, 0, 0);
let folder: FakeDirectoryHandle;
const speed = [{ path: `${FOLDER}/Tessaloom-Resolve/a.mov`, name: 'Speed', x: 0, y: 0, w: 0.5, h: 0.5 }];
const text = async (name: string) => (folder.children.has(name) ? (await (await folder.getFileHandle(name)).getFile()).text() : null);
const send = (signal?: AbortSignal) => browserSendJob(speed, 'separate', 'start', 1920, 1080, 's1', null, signal);
const jobId = async () => /^id=(.*)$/m.exec((await text('job.txt')) ?? '')?.[1];

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  vi.stubGlobal('navigator', { locks: lockStandIn() });
  folder = new FakeDirectoryHandle('shared');
  folder.addFile('heartbeat.txt', `ts=${NOW / 1000}\nversion=5\nowner=1-a\n`);
  db.set(RESOLVE_FOLDER_KEY, FOLDER);
  db.set(`dir:${FOLDER}`, folder);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('a browser send', () => {
  it('waits for its own answer and reads it as it stands', async () => {
    const pending = send();
    await vi.advanceTimersByTimeAsync(0);
    const id = await jobId();
    expect(id).toMatch(/^[0-9a-f-]{36}$/);
    folder.addFile('result.txt', 'id=someone else\nok=1\nmessage=old\nframe=1\n');
    await vi.advanceTimersByTimeAsync(1000);
    folder.addFile('result.txt', `id=${id}\nok=1 \nmessage=Added 1 overlay layer(s)\nframe=12.5\n`);
    await vi.advanceTimersByTimeAsync(200);
    expect(await pending).toEqual({ ok: false, message: 'Added 1 overlay layer(s)', frame: 12.5 });
    expect(await text('result.txt')).not.toBeNull();
  });

  it('after five minutes without an answer takes back its own job', async () => {
    const pending = send();
    pending.catch(() => undefined);
    await vi.advanceTimersByTimeAsync(299_000);
    expect(await jobId()).toBeDefined();
    await vi.advanceTimersByTimeAsync(1_200);
    await expect(pending).rejects.toThrow(NO_ANSWER);
    expect(await text('job.txt')).toBeNull();
  });

  it('leaves a job alone that is no longer its own', async () => {
    const pending = send();
    pending.catch(() => undefined);
    await vi.advanceTimersByTimeAsync(1000);
    folder.addFile('job.txt', 'id=next\ncomplete=1\n');
    await vi.advanceTimersByTimeAsync(300_000);
    await expect(pending).rejects.toThrow(NO_ANSWER);
    expect(await text('job.txt')).toBe('id=next\ncomplete=1\n');
  });

  it('cancelled before it starts writes nothing', async () => {
    const abort = new AbortController();
    abort.abort();
    await expect(send(abort.signal)).rejects.toMatchObject({ name: 'AbortError' });
    expect(await text('job.txt')).toBeNull();
  });

  it('cancelled during the write leaves no job behind', async () => {
    const abort = new AbortController();
    const file = folder.addFile('job.txt', '');
    let aborted = false;
    file.createWritable = async () => ({
      write: async () => {
        abort.abort();
        return undefined;
      },
      close: async () => {
        throw new Error('must not commit');
      },
      abort: async () => {
        aborted = true;
        return undefined;
      },
    });
    await expect(send(abort.signal)).rejects.toMatchObject({ name: 'AbortError' });
    expect(aborted).toBe(true);
    expect(await text('job.txt')).toBe('');
  });

  it('a queued send is given up when cancelled and the next one runs', async () => {
    const first = send();
    const abort = new AbortController();
    const second = expect(send(abort.signal)).rejects.toMatchObject({ name: 'AbortError' });
    abort.abort();
    await vi.advanceTimersByTimeAsync(0);
    folder.addFile('result.txt', `id=${await jobId()}\nok=1\nmessage=done\nframe=\n`);
    await vi.advanceTimersByTimeAsync(200);
    expect(await first).toEqual({ ok: true, message: 'done', frame: null });
    await second;
  });
});
