// The browser bridge against the real bridge script under luajit, with the
// fake editor answering, through a folder shared on disk.
import { type ChildProcess, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { BROWSER_BRIDGE_SCRIPT, RESOLVE_FOLDER_KEY } from '../bridgeScript';
import { DiskDirectoryHandle } from './diskFolderHandle';
import { lockStandIn } from './lockStandIn';
import { browserBridgeState, browserInstallBridge, browserPrepareLayersDir, browserResolveStatus } from './bridgeSetup';
import { BRIDGE_NOT_CURRENT, JOB_PENDING, browserSendJob } from './sendJob';
import { NO_SHARED_FOLDER } from './sharedFolder';

const db = vi.hoisted(() => new Map<string, unknown>());
vi.mock('../../app/browser/browserDb', () => ({
  browserStore: async (key: string) => db.get(key),
  putBrowserStore: async (key: string, value: unknown) => void (value === undefined ? db.delete(key) : db.set(key, value)),
  listBrowserKeys: async (prefix: string) => [...db.keys()].filter((k) => k.startsWith(prefix)),
}));

const luaTests = fileURLToPath(new URL('../../../tests/lua', import.meta.url));
const shared = mkdtempSync(join(tmpdir(), 'tl-shared-'));
const log = join(shared, '..', `${shared.split('/').pop()}-calls.log`);
let bridge: ChildProcess | null = null;
let exited: Promise<number | null> = Promise.resolve(null);

const waitFor = async (what: string, ok: () => Promise<boolean>, ms = 15_000) => {
  const end = Date.now() + ms;
  while (!(await ok())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
};

const layer = (name: string) => ({ path: '', name, x: 0.25, y: 0.5, w: 0.25, h: 0.25 });
const calls = () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n') : []);

beforeAll(() => {
  vi.stubGlobal('navigator', { locks: lockStandIn() });
  vi.stubGlobal('window', { showDirectoryPicker: async () => new DiskDirectoryHandle('shared', shared) });
});

afterAll(async () => {
  bridge?.kill();
  await exited;
  rmSync(shared, { recursive: true, force: true });
  rmSync(log, { force: true });
  vi.unstubAllGlobals();
});

describe('the shared-folder bridge with the real script', () => {
  it('without a connected folder reports a stopped bridge and asks for a folder', async () => {
    expect(await browserResolveStatus()).toMatchObject({ running: false, ageSecs: null });
    expect(await browserBridgeState()).toEqual({ installed: false, upToDate: false, path: '', version: '5' });
    await expect(browserPrepareLayersDir()).rejects.toThrow(NO_SHARED_FOLDER);
    await expect(browserSendJob([layer('a')], 'separate', 'start', 1920, 1080, 's')).rejects.toThrow(NO_SHARED_FOLDER);
  });

  it('saves the script into the picked folder and remembers the folder', async () => {
    const path = await browserInstallBridge();
    const folder = db.get(RESOLVE_FOLDER_KEY) as string;
    expect(folder).toMatch(/^\/directory\/[0-9a-f-]{36}$/);
    expect(path).toBe(`${folder}/Tessaloom-Browser.lua`);
    expect(readFileSync(join(shared, 'Tessaloom-Browser.lua')).equals(Buffer.from(BROWSER_BRIDGE_SCRIPT))).toBe(true);
    expect(await browserBridgeState()).toEqual({ installed: true, upToDate: true, path, version: '5' });
    writeFileSync(join(shared, 'Tessaloom-Browser.lua'), BROWSER_BRIDGE_SCRIPT.replace('local VERSION = "5"', 'local VERSION = "4"'));
    expect(await browserBridgeState()).toMatchObject({ installed: true, upToDate: false });
    writeFileSync(join(shared, 'Tessaloom-Browser.lua'), BROWSER_BRIDGE_SCRIPT);
  });

  it('sees the bridge run, with the open timeline', async () => {
    bridge = spawn('luajit', [join(luaTests, 'e2e_host.lua'), luaTests, join(shared, 'Tessaloom-Browser.lua'), log], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const child = bridge;
    exited = new Promise((resolve) => child.on('exit', resolve));
    await waitFor('the heartbeat', async () => (await browserResolveStatus()).running);
    expect(await browserResolveStatus()).toMatchObject({
      running: true, project: 'Race day', timeline: 'Main edit', fps: 25, width: 1920, height: 1080, videoTracks: 1,
      startFrame: 86400, version: '5',
    });
  });

  it('sends a layer saved in the shared folder and the bridge places it', async () => {
    const layersDir = await browserPrepareLayersDir();
    expect(layersDir).toBe(`${db.get(RESOLVE_FOLDER_KEY)}/Tessaloom-Resolve`);
    writeFileSync(join(shared, 'Tessaloom-Resolve', 'ab 01 Speed.mov'), 'not really a video');
    const speed = { ...layer('Speed\tkm/h'), path: `${layersDir}/ab%2001%20Speed.mov` };
    const result = await browserSendJob([speed], 'separate', 'playhead', 1920, 1080, 'send-1', null);
    expect(result).toEqual({ ok: true, message: 'Added 1 overlay layer(s) on video track 2, above your 1 existing track(s).', frame: 90000 });
    const seen = calls();
    expect(seen).toContain(`MediaPool.ImportMedia({"${shared}/Tessaloom-Resolve/ab 01 Speed.mov"})`);
    expect(seen).toContain('Timeline.SetTrackName("video", 2, "Speed km/h")');
    expect(seen.find((c) => c.startsWith('MediaPool.AppendToTimeline'))).toContain('recordFrame=90000');
    expect(seen).toContain('TimelineItem.SetProperty("Pan", -240)');
    expect(existsSync(join(shared, 'job.txt'))).toBe(false);
  });

  it('a second job of the same send lands at the first one\'s frame', async () => {
    writeFileSync(join(shared, 'Tessaloom-Resolve', 'ab-02-Power.mov'), 'x');
    const power = { ...layer('Power'), path: `${db.get(RESOLVE_FOLDER_KEY)}/Tessaloom-Resolve/ab-02-Power.mov` };
    expect(await browserSendJob([power], 'separate', 'playhead', 1920, 1080, 'send-1', 90000)).toMatchObject({ ok: true, frame: 90000 });
  });

  it('a bridge refusal is a result, not a failure', async () => {
    const missing = { ...layer('Gone'), path: `${db.get(RESOLVE_FOLDER_KEY)}/Tessaloom-Resolve/missing.mov` };
    expect(await browserSendJob([missing], 'single', 'start', 1920, 1080, 'send-2')).toEqual({
      ok: false, message: 'Resolve imported 0 of 1 overlay file(s). Nothing was placed.', frame: null,
    });
  });

  it('refuses to write over a pending job, but not over an empty file', async () => {
    const pending = 'id=other\nmode=single\n';
    writeFileSync(join(shared, 'job.txt'), pending);
    const speed = { ...layer('Speed'), path: `${db.get(RESOLVE_FOLDER_KEY)}/Tessaloom-Resolve/ab 01 Speed.mov` };
    await expect(browserSendJob([speed], 'single', 'start', 1920, 1080, 'send-3')).rejects.toThrow(JOB_PENDING);
    expect(readFileSync(join(shared, 'job.txt'), 'utf8')).toBe(pending);
    writeFileSync(join(shared, 'job.txt'), '');
    expect(await browserSendJob([speed], 'single', 'start', 1920, 1080, 'send-3')).toMatchObject({ ok: true, frame: 86400 });
  });

  it('after the bridge stops, and with a bridge of another version, nothing is sent', async () => {
    writeFileSync(join(shared, 'stop.txt'), '');
    expect(await exited).toBe(0);
    bridge = null;
    const speed = { ...layer('Speed'), path: `${db.get(RESOLVE_FOLDER_KEY)}/Tessaloom-Resolve/ab 01 Speed.mov` };
    const ts = Math.floor(Date.now() / 1000);
    for (const beat of [`ts=${ts - 10}\nversion=5\n`, `ts=${ts}\nversion=4\n`, `ts=${ts}\n`]) {
      writeFileSync(join(shared, 'heartbeat.txt'), beat);
      await expect(browserSendJob([speed], 'single', 'start', 1920, 1080, 'send-4')).rejects.toThrow(BRIDGE_NOT_CURRENT);
    }
    expect(existsSync(join(shared, 'job.txt'))).toBe(false);
  });
});
