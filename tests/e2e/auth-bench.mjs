// Sign-in callback to page event in the real window: the time from a GET of
// the loopback callback being sent to the page's auth-callback listener
// running, per round a fresh listener. Both clocks are the same wall clock.
// Run under a display: xvfb-run -a node tests/e2e/auth-bench.mjs
import { get } from 'node:http';
import { startSession } from './driver.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 21);

function send(url) {
  return new Promise((resolve, reject) => {
    get(url, { agent: false }, (response) => {
      response.resume();
      response.on('end', () => resolve(response.statusCode));
    }).on('error', reject);
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const session = await startSession();
try {
  const times = [];
  for (let round = 0; round < ROUNDS; round++) {
    const state = `bench${round}`;
    const listening = await session.run(`
      const { invoke, listen } = window.__tessaloomAutomation;
      window.__benchAt = undefined;
      window.__benchStop?.();
      window.__benchStop = listen('auth-callback', () => { window.__benchAt ??= Date.now(); });
      return await invoke('auth_listen', { state: args[0] });
    `, state);
    const sent = Date.now();
    const status = await send(`http://127.0.0.1:${listening.value}/callback?code=c&state=${state}`);
    if (status !== 200) throw new Error(`callback answered ${status}`);
    const arrived = await session.run(`
      for (let i = 0; i < 400 && window.__benchAt === undefined; i++) await new Promise((r) => setTimeout(r, 5));
      return window.__benchAt;
    `);
    if (arrived.value === undefined) throw new Error('no auth-callback in the page');
    times.push(arrived.value - sent);
  }
  console.log(JSON.stringify({
    rounds: ROUNDS,
    callbackToPageEventMs: { median: median(times), min: Math.min(...times), max: Math.max(...times) },
    aimMs: 150,
  }));
} finally {
  await session.close();
}
