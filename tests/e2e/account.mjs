// Sign-in in the real window against the built-in local account service
// (no account service configured), and a restart that stays signed in.
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startSession } from './driver.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function until(session, script, what) {
  for (let attempt = 0; attempt < 300; attempt++) {
    if (await session.execute(script)) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Types into the sign-in form as a user would (through React's own input
// events) and submits it.
export async function signInThroughForm(session, email, password) {
  await until(session, `return !!document.querySelector('.signin-form');`, 'the sign-in form');
  await session.run(`
    const set = (input, value) => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    };
    set(document.querySelector('.signin-form input[type=email]'), args[0]);
    set(document.querySelector('.signin-form input[autocomplete=current-password]'), args[1]);
    await new Promise((r) => setTimeout(r, 50));
    document.querySelector('.signin-submit').click();`, email, password);
}

async function signInError(session) {
  for (let attempt = 0; attempt < 300; attempt++) {
    const text = await session.execute(`return document.querySelector('.signin-error')?.textContent ?? null;`);
    if (text) return text;
    await sleep(50);
  }
  return null;
}

export const accountTests = [];

accountTests.push({
  name: 'local account: a new user signs in, reaches the editor and stays signed in across a restart',
  async body() {
    const home = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-account-'));
    const env = { TESSALOOM_API_BASE: null };
    try {
      const first = await startSession({ home, env });
      try {
        await signInThroughForm(first, 'rider@example.com', 'short');
        const refused = await signInError(first);
        check(refused === 'A new local account needs a password of at least 8 characters.', `short password: ${refused}`);
        await signInThroughForm(first, 'rider@example.com', 'correct horse');
        // A new user goes on to onboarding; the editor comes after it.
        await until(first, `return !!document.querySelector('.onboarding');`, 'onboarding after signing in');
        await first.execute(`window.__tessaloomAutomation.projects.useProjectsHome.setState({ onboarded: true, screen: 'editor', dir: null }); return true;`);
        await until(first, `return !!document.querySelector('.editor');`, 'the editor');
        const state = await first.run(`
          const { useAppStore, secretWritesSettled } = window.__tessaloomStore;
          await secretWritesSettled();
          const s = useAppStore.getState();
          const token = await window.__tessaloomAutomation.invoke('plugin:secrets|get', { name: 'overlay.session' });
          const strava = await fetch(window.__TESSALOOM_NATIVE__.origin + '/__account/v1/strava/status',
            { headers: { authorization: 'Bearer ' + token } }).then((r) => r.json());
          return { signedIn: s.signedIn, email: s.email, token: typeof token === 'string' && token.length > 20,
            local: JSON.stringify({ ...localStorage }).includes(token), strava };`);
        const v = state.value;
        check(v && v.signedIn && v.email === 'rider@example.com' && v.token && !v.local,
          `after sign-in: ${JSON.stringify(state)}`);
        check(v.strava.configured === false && v.strava.linked === false, `strava status: ${JSON.stringify(v.strava)}`);
        const file = join(home, 'data/com.bramo.tessaloom/local-account/accounts.json');
        check((statSync(file).mode & 0o777) === 0o600, 'the account file is not 0600');
        check(!readFileSync(file, 'utf8').includes('correct horse'), 'the password is in the clear');
      } finally {
        await first.close();
      }
      const second = await startSession({ home, env });
      try {
        await until(second, `return !!document.querySelector('.editor, .onboarding, .projects-home');`, 'signed in after a restart');
        check(!(await second.execute(`return !!document.querySelector('.signin-form');`)), 'the sign-in form after a restart');
        await second.execute(`window.__tessaloomAutomation.projects.useProjectsHome.setState({ onboarded: true, screen: 'editor', dir: null }); return true;`);
        await until(second, `return !!document.querySelector('.editor');`, 'the editor after a restart');
        await second.run(`
          const item = [...document.querySelectorAll('.account-badge')][0];
          item.click();
          await new Promise((r) => setTimeout(r, 100));
          [...document.querySelectorAll('.menu-item')].find((b) => b.textContent === 'Sign out').click();`);
        await until(second, `return !!document.querySelector('.signin-form');`, 'the sign-in form after signing out');
        await signInThroughForm(second, 'rider@example.com', 'wrong password');
        const wrong = await signInError(second);
        check(wrong && wrong.startsWith('Wrong email or password.'), `wrong password: ${wrong}`);
      } finally {
        await second.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  },
});
