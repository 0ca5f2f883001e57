// The user's secrets across a restart: in a real keyring (gnome-keyring on a
// private session bus) and, without any bus, in the sealed file.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startSession } from './driver.mjs';

const KEY = 'e2e-carto-key-5f1c9a7d';

function check(condition, message) {
  if (!condition) throw new Error(message);
}

function filesUnder(folder) {
  const out = [];
  let entries;
  try {
    entries = readdirSync(folder, { withFileTypes: true });
  } catch (error) {
    if (error.code === 'ENOENT') return out;
    throw error;
  }
  for (const entry of entries) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) out.push(...filesUnder(path));
    else if (entry.isFile()) out.push(path);
  }
  return out;
}

function assertNotInTheClear(home) {
  for (const path of filesUnder(home)) {
    let bytes;
    try {
      bytes = readFileSync(path);
    } catch (error) {
      // The web view's journal files come and go while it settles.
      if (error.code === 'ENOENT') continue;
      throw error;
    }
    check(!bytes.includes(Buffer.from(KEY)), `the key is in the clear in ${path}`);
    check(!bytes.includes(Buffer.from(KEY, 'utf16le')), `the key is in the clear (UTF-16) in ${path}`);
  }
}

// The interface mounts once the secrets are loaded; the store is there then.
async function untilMounted(session) {
  for (let attempt = 0; attempt < 200; attempt++) {
    if (await session.execute('return !!window.__tessaloomStore;')) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('the interface did not mount');
}

// Sets the key through the store as the settings screen does, then restarts
// the application and reads it back in a fresh page.
async function setRestartGet(home, env) {
  const first = await startSession({ home, env });
  try {
    await untilMounted(first);
    const set = await first.run(`
      const { useAppStore, secretWritesSettled } = window.__tessaloomStore;
      useAppStore.getState().setCartoKey('  ' + args[0] + ' ');
      await secretWritesSettled();
      return await window.__tessaloomAutomation.invoke('plugin:secrets|get', { name: 'overlay.cartoKey' });`, KEY);
    check(set.value === KEY, `stored value: ${JSON.stringify(set)}`);
    const refused = await first.run(`
      return await window.__tessaloomAutomation.invoke('plugin:secrets|get', { name: 'overlay.email' });`);
    check(refused.thrown === 'unknown secret: overlay.email', `other names: ${JSON.stringify(refused)}`);
  } finally {
    await first.close();
  }
  const second = await startSession({ home, env });
  try {
    await untilMounted(second);
    const after = await second.run(`
      const state = window.__tessaloomStore.useAppStore.getState();
      return { key: state.cartoKey, local: JSON.stringify({ ...localStorage }) };`);
    check(after.value && after.value.key === KEY, `after the restart: ${JSON.stringify(after)}`);
    check(!after.value.local.includes(KEY), 'the key is in local storage');
  } finally {
    await second.close();
  }
}

// A private session bus with gnome-keyring's secret service, its login keyring
// made and unlocked with a test password (an empty one leaves no keyring to
// store into); resolves with the bus address and a stop function.
function startKeyring(home) {
  const runtime = join(home, 'run');
  mkdirSync(runtime, { recursive: true, mode: 0o700 });
  const env = { ...process.env, HOME: home, XDG_RUNTIME_DIR: runtime, XDG_DATA_HOME: join(home, 'data') };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const script = `printf 'e2e-keyring' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1;
    echo "BUS=$DBUS_SESSION_BUS_ADDRESS"; exec sleep 3600`;
  const child = spawn('dbus-run-session', ['--', 'sh', '-c', script], { env, detached: true, stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const found = /BUS=(\S+)/.exec(text);
      if (found) {
        resolve({
          address: found[1],
          runtime,
          stop: () => {
            try {
              process.kill(-child.pid, 'SIGTERM');
            } catch {
              // already gone
            }
          },
        });
      }
    });
    child.on('exit', (code) => reject(new Error(`dbus-run-session ended with ${code}: ${text}`)));
  });
}

export const secretTests = [
  {
    name: 'a CARTO key set through the store survives a restart in the keyring, in no file in the clear',
    body: async () => {
      const home = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-keyring-'));
      const keyring = await startKeyring(home);
      try {
        await setRestartGet(home, { DBUS_SESSION_BUS_ADDRESS: keyring.address, XDG_RUNTIME_DIR: keyring.runtime });
        const data = join(home, 'data', 'com.bramo.tessaloom');
        check(!filesUnder(home).some((p) => p.endsWith('secrets.box')), 'a sealed file was written beside the keyring');
        check(filesUnder(join(home, 'data')).some((p) => p.includes('keyrings')), `no keyring file under ${data}`);
        assertNotInTheClear(home);
      } finally {
        keyring.stop();
        rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
      }
    },
  },
  {
    name: 'without a session bus the key survives a restart in the sealed file, in no file in the clear',
    body: async () => {
      const home = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-sealed-'));
      try {
        const runtime = join(home, 'run');
        mkdirSync(runtime, { recursive: true, mode: 0o700 });
        await setRestartGet(home, { DBUS_SESSION_BUS_ADDRESS: null, XDG_RUNTIME_DIR: runtime });
        const key = join(home, 'config', 'com.bramo.tessaloom', 'secrets.key');
        const box = join(home, 'data', 'com.bramo.tessaloom', 'secrets.box');
        for (const path of [key, box]) check((statSync(path).mode & 0o777) === 0o600, `${path} is not 0600`);
        assertNotInTheClear(home);
      } finally {
        rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
      }
    },
  },
];
