// A fresh home starts at the sign-in form (the local account when no service
// is configured), then onboarding. Tests of the editor that start sessions of
// their own sign in and go straight to the editor.
import { signInThroughForm } from './account.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(s, script, what) {
  for (let i = 0; i < 600; i++) {
    const value = await s.execute(script);
    if (value) return value;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

export async function enterEditor(s, email = 'e2e@example.com', password = 'e2e-password') {
  const first = await until(s, `return document.querySelector('.signin-form') ? 'form'
    : document.querySelector('.editor, .onboarding, .projects-home') ? 'app' : null;`, 'the first screen');
  if (first === 'form') await signInThroughForm(s, email, password);
  await until(s, `return !!document.querySelector('.editor, .onboarding, .projects-home');`, 'a screen after signing in');
  await s.execute(`window.__tessaloomAutomation.projects.useProjectsHome.setState({ onboarded: true, screen: 'editor', dir: null }); return true;`);
  await until(s, `return !!document.querySelector('.editor');`, 'the editor');
}
