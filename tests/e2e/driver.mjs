// A small W3C WebDriver client for WebKitWebDriver driving the real
// application (plain fetch, no framework).
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export const ROOT = resolve(import.meta.dirname, '../..');

// The shared fixtures sit beside the checkout (or beside the worktrees' folder).
export const FIXTURES = [process.env.TESSALOOM_FIXTURES, join(ROOT, '../shared/fixtures'), join(ROOT, '../../shared/fixtures')]
  .find((dir) => dir && existsSync(dir)) ?? join(ROOT, '../shared/fixtures');
export const APP_BINARY = process.env.TESSALOOM_BINARY ?? join(ROOT, 'build/src/tessaloom');

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export class Session {
  constructor(base, id, driver, home, log, keepHome = false) {
    this.base = base;
    this.id = id;
    this.driver = driver;
    this.home = home;
    this.keepHome = keepHome;
    this.log = log;
  }

  // What the application has written to its standard error so far.
  stderrText() {
    return this.log.text;
  }

  async command(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      const v = answer.value ?? {};
      throw new Error(`WebDriver ${method} ${path}: ${v.error ?? response.status}: ${v.message ?? ''}`);
    }
    return answer.value;
  }

  execute(script, ...args) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // `script` is the body of an async function receiving `args`; whatever it
  // returns (or throws, as {thrown}) comes back.
  async run(script, ...args) {
    const wrapped = `const done = arguments[arguments.length - 1];
      const args = Array.prototype.slice.call(arguments, 0, -1);
      (async () => { ${script} })().then(
        (value) => done({ value }),
        (error) => done({ thrown: typeof error === 'string' ? error : String(error && error.message || error), kind: typeof error }));`;
    return this.command('POST', '/execute/async', { script: wrapped, args });
  }

  title() {
    return this.command('GET', '/title');
  }

  windowRect() {
    return this.command('GET', '/window/rect');
  }

  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect);
  }

  screenshot() {
    return this.command('GET', '/screenshot');
  }

  keys(actions) {
    return this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  setTimeouts(timeouts) {
    return this.command('POST', '/timeouts', timeouts);
  }

  // The web process may still be writing its caches for a moment after the
  // driver ends, so the home folder is removed with retries.
  async close() {
    try {
      await fetch(`${this.base}/session/${this.id}`, { method: 'DELETE' });
    } catch {
      // the driver may already be gone
    }
    this.driver.kill('SIGTERM');
    await new Promise((r) => setTimeout(r, 200));
    if (!this.keepHome) rmSync(this.home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

// Starts WebKitWebDriver and, through it, the application with --automation,
// its data and cache folders in a fresh temporary home (or the given one,
// kept afterwards, so that a second session finds what the first left).
// `binary` runs another build of the application.
// `env` adds to the environment; a value of null removes a variable.
export async function startSession({ home: givenHome, env: extra = {}, binary = APP_BINARY } = {}) {
  const home = givenHome ?? mkdtempSync(join(tmpdir(), 'tessaloom-e2e-'));
  const port = await freePort();
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    NO_PROXY: '127.0.0.1,localhost,::1',
    // Mesa writes its shader cache into the home folder until after the
    // process has gone, which races the removal of that folder.
    MESA_SHADER_CACHE_DISABLE: 'true',
  };
  for (const [name, value] of Object.entries(extra)) {
    if (value === null) delete env[name];
    else env[name] = value;
  }
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env,
    stdio: ['ignore', 'inherit', 'pipe'],
  });
  // The application's standard error comes through the driver's; it is kept
  // so that tests can look for what the shell logged.
  const log = { text: '' };
  driver.stderr.setEncoding('utf8');
  driver.stderr.on('data', (chunk) => {
    log.text += chunk;
    process.stderr.write(chunk);
  });
  const base = `http://127.0.0.1:${port}`;
  for (let attempt = 0; ; attempt++) {
    try {
      const status = await (await fetch(`${base}/status`)).json();
      if (status.value?.ready) break;
    } catch {
      // not listening yet
    }
    if (attempt > 100) {
      driver.kill('SIGTERM');
      throw new Error('WebKitWebDriver did not start');
    }
    await sleep(100);
  }
  const response = await fetch(`${base}/session`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args: ['--automation'] },
        },
      },
    }),
  });
  const answer = await response.json();
  if (!response.ok) {
    driver.kill('SIGTERM');
    throw new Error(`cannot start a session: ${JSON.stringify(answer.value)}`);
  }
  const session = new Session(base, answer.value.sessionId, driver, home, log, givenHome !== undefined);
  await session.setTimeouts({ script: 120000 });
  // The page is the app's own start page; wait until the bridge is there.
  for (let attempt = 0; attempt < 200; attempt++) {
    const ready = await session.execute(
      'return document.readyState === "complete" && !!window.__tessaloomAutomation?.store;',
    );
    if (ready) return session;
    await sleep(50);
  }
  await session.close();
  throw new Error('the application page did not load');
}
