// The online services in the real window against loopback fakes: the
// account service with its site, a system browser, and an update feed.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { APP_BINARY, FIXTURES, ROOT, startSession } from './driver.mjs';
import { signInThroughForm } from './account.mjs';
import { startAccountServer, streamsFromGpx } from './fakes/accountServer.mjs';
import { installFakeBrowser } from './fakes/systemBrowser.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const SHOTS = join(ROOT, 'build/e2e');

function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function until(session, script, what, tries = 400) {
  for (let attempt = 0; attempt < tries; attempt++) {
    const value = await session.execute(script);
    if (value) return value;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

async function untilTrue(test, what, tries = 400) {
  for (let attempt = 0; attempt < tries; attempt++) {
    if (test()) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

async function shot(session, name) {
  mkdirSync(SHOTS, { recursive: true });
  writeFileSync(join(SHOTS, name), Buffer.from(await session.screenshot(), 'base64'));
}

const click = (session, selector, text) => session.execute(`
  const hit = [...document.querySelectorAll(arguments[0])].find((el) => !arguments[1] || el.textContent.trim() === arguments[1]);
  if (!hit) return false;
  hit.click();
  return true;`, selector, text ?? null);

const toEditor = (session) => session.execute(
  `window.__tessaloomAutomation.projects.useProjectsHome.setState({ onboarded: true, screen: 'editor', dir: null }); return true;`);

// Minisign key pairs and signatures, made now; nothing is kept.
function makeKeys(dir) {
  mkdirSync(dir, { recursive: true });
  const pub = join(dir, 'key.pub');
  const sec = join(dir, 'key.sec');
  execFileSync('minisign', ['-G', '-W', '-f', '-p', pub, '-s', sec], { stdio: 'ignore' });
  return { pub: readFileSync(pub, 'utf8'), sec };
}

function signPackage(keys, file, version) {
  execFileSync('minisign', ['-S', '-s', keys.sec, '-m', file, '-t', `version:${version} file:tessaloom`, '-x', `${file}.minisig`],
    { stdio: 'ignore' });
  return readFileSync(`${file}.minisig`, 'utf8');
}

function feedFor(base, version, signature) {
  const arch = process.arch === 'arm64' ? 'aarch64' : 'x86_64';
  return {
    version, notes: 'e2e', pub_date: '2026-12-16T00:00:00Z',
    platforms: { [`linux-${arch}`]: { url: `${base}/packages/tessaloom`, signature } },
  };
}

const activity = { id: 3632493456, name: 'Stage O Vercors', sport_type: 'Run' };
const gpx = join(FIXTURES, 'gpx', 'strava_run_gpxx-temperature+gpxdata-cadence.gpx');

export const onlineTests = [];

onlineTests.push({
  name: 'account service: browser hand-off, Strava activity as a Track, a publish, a foreign-signed update refused; a restart stays signed in, e-mail sign-in',
  async body() {
    const home = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-online-'));
    const { streams, startDate } = streamsFromGpx(gpx);
    let release = null;
    const fake = await startAccountServer({
      users: { 'rider@example.com': 'correct horse battery' },
      activity: { ...activity, start_date: startDate },
      streams,
      update: { feed: () => feedFor(fake.base, '0.10.3', release.signature), package: () => readFileSync(release.file) },
    });
    // Signed with a key of its own, not the application's.
    const foreign = makeKeys(join(home, 'foreign'));
    const file = join(home, 'foreign', 'tessaloom');
    writeFileSync(file, 'not really an executable\n'.repeat(4096));
    release = { file, signature: signPackage(foreign, file, '0.10.3') };
    const browser = installFakeBrowser(home);
    const install = join(home, 'install');
    const env = {
      TESSALOOM_API_BASE: fake.base, TESSALOOM_SITE_URL: fake.base,
      TESSALOOM_UPDATE_ENDPOINT: `${fake.base}/update.json`, TESSALOOM_INSTALL_DIR: install,
    };
    try {
      const first = await startSession({ home, env });
      try {
        await until(first, `return !!document.querySelector('.signin-google');`, 'the sign-in form');
        await click(first, '.signin-google');
        await until(first, `return !!document.querySelector('.editor, .onboarding, .projects-home');`, 'signed in through the browser');
        const redeem = fake.requests.find((r) => r.path === '/v1/app-handoff/redeem');
        check(redeem && typeof redeem.body.code === 'string' && !redeem.headers.authorization, `redeem: ${JSON.stringify(redeem)}`);
        check(browser.log().includes("You're signed in"), `the browser did not reach the callback page:\n${browser.log()}`);
        const signedIn = await first.run(`
          const { useAppStore, secretWritesSettled } = window.__tessaloomStore;
          await secretWritesSettled();
          const token = await window.__tessaloomAutomation.invoke('plugin:secrets|get', { name: 'overlay.session' });
          return { email: useAppStore.getState().email, token, inStorage: JSON.stringify({ ...localStorage }).includes(token) };`);
        check(signedIn.value?.email === 'rider@example.com' && fake.tokens.has(signedIn.value.token) && !signedIn.value.inStorage,
          `after the hand-off: ${JSON.stringify(signedIn)}`);
        const token = signedIn.value.token;

        const track = await first.run(`
          const t = await window.__tessaloomAutomation.commands.parseTelemetry('strava:' + args[0]);
          const s = t.samples;
          return { source: t.source, name: t.name, sport: t.sport, count: t.sampleCount, startUnix: t.startUnix, duration: t.duration,
            fields: t.availableFields, bounds: !!t.bounds, first: s[0], last: s[s.length - 1].t };`, String(activity.id));
        const v = track.value;
        check(v && v.source === 'strava' && v.sport === 'running' && v.count === streams.time.length && v.bounds,
          `strava track: ${JSON.stringify(track)}`);
        check(v.startUnix === Date.parse(startDate) / 1000 && v.duration === streams.time.at(-1) && v.first.t === 0,
          `strava times: ${JSON.stringify(v)}`);
        check(v.first.cadence === streams.cadence[0] * 2 && v.first.lat === streams.latlng[0][0], `first sample: ${JSON.stringify(v.first)}`);
        check(['lat', 'lon', 'ele', 'speed', 'distance', 'cadence', 'temp'].every((f) => v.fields.includes(f)), `fields: ${v.fields}`);
        const proxied = fake.requests.filter((r) => r.path.startsWith(`/v1/strava/activities/${activity.id}`));
        check(proxied.length === 2 && proxied.every((r) => r.headers.authorization === `Bearer ${token}`),
          `proxy requests: ${JSON.stringify(proxied.map((r) => [r.path, r.headers.authorization]))}`);

        // Publishing from the editor, as the user does it.
        await toEditor(first);
        await until(first, `return !!document.querySelector('.editor');`, 'the editor');
        await first.run(`
          const { store, gauges, commands } = window.__tessaloomAutomation;
          const track = await commands.parseTelemetry('strava:' + args[0]);
          store.getState().addSource({ id: 'src_e2e', filePath: 'strava:' + args[0], offsetSec: -600, stretch: 1, gate: null, track });
          store.getState().setCurrentTime(5);
          store.getState().setGauges(['speedometer', 'cadence', 'altitude'].map((kind, i) =>
            gauges.createGauge(kind, 'metric', { variant: 'mini', x: 0.05 + i * 0.3, y: 0.1 })));
          return true;`, String(activity.id));
        await click(first, '.topbar-right button', 'Share');
        const preview = await until(first, `const img = document.querySelector('.publish-preview img');
          const shown = img?.getBoundingClientRect();
          return img?.complete && img.naturalWidth > 0 ? [img.naturalWidth, img.naturalHeight, Math.round(shown.width)] : null;`,
        'the publish preview');
        check(preview[0] === 900 && preview[1] === 506 && preview[2] > 300, `preview size ${preview}`);
        await sleep(200);
        await first.execute(`
          const input = document.querySelector('.publish-dialog input[type=text]');
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, 'Vercors run');
          input.dispatchEvent(new Event('input', { bubbles: true }));
          return true;`);
        await shot(first, 'publish-form.png');
        await click(first, '.publish-dialog button', 'Publish');
        await until(first, `return document.querySelector('.publish-done')?.textContent.includes('Published!');`, 'Published!');
        await shot(first, 'publish-done.png');
        check(fake.published.length === 1, `published ${fake.published.length}`);
        const { body, authorization } = fake.published[0];
        check(authorization === `Bearer ${token}`, `publish authorization: ${authorization}`);
        check(/^[0-9a-f-]{36}$/.test(body.localId) && body.name === 'Vercors run' && body.activity === 'runner' && !('description' in body),
          `publish fields: ${JSON.stringify({ ...body, template: undefined, thumbnailBase64: undefined })}`);
        check(body.template.kind === 'overlayProfile' && body.template.schemaVersion === 1 && body.template.gauges.length === 3
          && !('id' in body.template.gauges[0]) && body.template.frame.width === 1920, `template: ${JSON.stringify(body.template).slice(0, 300)}`);
        const picture = Buffer.from(body.thumbnailBase64 ?? '', 'base64');
        const webp = picture.subarray(0, 4).toString() === 'RIFF' && picture.subarray(8, 12).toString() === 'WEBP';
        const png = picture.subarray(1, 4).toString() === 'PNG';
        check(webp || png, `thumbnail is neither WebP nor PNG (${picture.length} bytes)`);
        writeFileSync(join(SHOTS, `publish-thumbnail.${webp ? 'webp' : 'png'}`), picture);
        await untilTrue(() => browser.log().includes('/gallery/'), 'the listing opened in the browser');

        // The feed offers 0.10.3, signed by a key that is not the application's.
        await click(first, '.publish-dialog button[aria-label=Close]');
        await until(first, `return !!document.querySelector('.update-banner');`, 'the update banner', 600);
        await click(first, '.update-banner button', 'Install and restart');
        const failed = await until(first, `return document.querySelector('.update-error')?.textContent ?? null;`, 'the update failure');
        check(failed.startsWith(' · Update failed: '), `banner: ${failed}`);
        await shot(first, 'update-refused.png');
        check(!existsSync(install) || readdirSync(install).length === 0, `something was installed: ${existsSync(install) && readdirSync(install)}`);
        check(fake.requests.some((r) => r.path === '/packages/tessaloom'), 'the package was never downloaded');
      } finally {
        await first.close();
      }

      const second = await startSession({ home, env });
      try {
        await until(second, `return !!document.querySelector('.editor, .onboarding, .projects-home, .signin-form');`, 'the first screen');
        check(!(await second.execute(`return !!document.querySelector('.signin-form');`)), 'signed out after a restart');
        const before = fake.requests.length;
        await second.run(`await window.__tessaloomAutomation.commands.parseTelemetry('strava:' + args[0]); return true;`, String(activity.id));
        const again = fake.requests.slice(before).filter((r) => r.path.startsWith('/v1/strava/activities/'));
        check(again.length === 2 && again.every((r) => fake.tokens.has(r.headers.authorization?.replace('Bearer ', ''))),
          'the restarted app does not send its stored token');
        // Signing out, then in again by e-mail.
        await toEditor(second);
        await until(second, `return !!document.querySelector('.editor');`, 'the editor after a restart');
        await click(second, '.account-badge');
        await sleep(100);
        await click(second, '.menu-item', 'Sign out');
        await until(second, `return !!document.querySelector('.signin-form');`, 'the sign-in form after signing out');
        check(fake.requests.some((r) => r.path === '/api/auth/sign-out'), 'no sign-out request');
        await signInThroughForm(second, 'rider@example.com', 'correct horse battery');
        await until(second, `return !!document.querySelector('.editor, .onboarding, .projects-home');`, 'signed in by e-mail');
        const emailed = fake.requests.filter((r) => r.path === '/api/auth/sign-in/email').at(-1);
        check(emailed.body.email === 'rider@example.com' && emailed.body.password === 'correct horse battery', 'e-mail sign-in body');
        const stored = await second.run(`
          await window.__tessaloomStore.secretWritesSettled();
          return await window.__tessaloomAutomation.invoke('plugin:secrets|get', { name: 'overlay.session' });`);
        check(fake.tokens.get(stored.value) === 'rider@example.com', 'the token from set-auth-token is not the stored one');
      } finally {
        await second.close();
      }
    } finally {
      await fake.stop();
      rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    }
  },
});

// The application as built, but trusting a key made for this test in place
// of the release key: the key's text has the same length, so it is replaced
// in a copy of the executable.
function buildTrusting(pubText, into) {
  const release = readFileSync(join(ROOT, 'config/updater_key.cpp'), 'utf8');
  const compiled = [...release.matchAll(/"([A-Za-z0-9+/=]+)"/g)].map((m) => m[1]).filter((s) => s.length > 40).join('');
  const wanted = Buffer.from(pubText.endsWith('\n') ? pubText : `${pubText}\n`).toString('base64');
  check(wanted.length === compiled.length, `test key text is ${wanted.length} characters, the release key ${compiled.length}`);
  const bytes = readFileSync(APP_BINARY);
  const at = bytes.indexOf(Buffer.from(compiled));
  check(at >= 0 && bytes.indexOf(Buffer.from(compiled), at + 1) < 0, 'the release key is not in the executable exactly once');
  Buffer.from(wanted).copy(bytes, at);
  mkdirSync(into, { recursive: true });
  const path = join(into, 'tessaloom');
  writeFileSync(path, bytes, { mode: 0o755 });
  return { path, bytes };
}

function childrenOf(pid) {
  return readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map(Number).filter((p) => {
    try {
      return Number(readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ')[1]) === pid;
    } catch {
      return false;
    }
  });
}

const exeOf = (pid) => {
  try {
    return readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return null;
  }
};

onlineTests.push({
  name: 'update: a package signed for this version is verified, installed and restarted into',
  async body() {
    const home = mkdtempSync(join(tmpdir(), 'tessaloom-e2e-update-'));
    const keys = makeKeys(join(home, 'keys'));
    const app = buildTrusting(keys.pub, join(home, 'build'));
    // The package is the same build, signed with the key it trusts.
    const signature = signPackage(keys, app.path, '0.10.3');
    const fake = await startAccountServer({
      users: { 'rider@example.com': 'correct horse battery' },
      update: { feed: () => feedFor(fake.base, '0.10.3', signature), package: () => app.bytes },
    });
    const install = join(home, 'install');
    let appPid = null;
    const session = await startSession({ home, binary: app.path, env: {
      TESSALOOM_API_BASE: fake.base, TESSALOOM_SITE_URL: fake.base,
      TESSALOOM_UPDATE_ENDPOINT: `${fake.base}/update.json`, TESSALOOM_INSTALL_DIR: install,
    } });
    try {
      appPid = childrenOf(session.driver.pid).find((p) => exeOf(p) === app.path) ?? null;
      check(appPid !== null, 'cannot find the application process');
      await signInThroughForm(session, 'rider@example.com', 'correct horse battery');
      await until(session, `return !!document.querySelector('.editor, .onboarding, .projects-home');`, 'signed in');
      await toEditor(session);
      await until(session, `return !!document.querySelector('.update-banner');`, 'the update banner', 600);
      await shot(session, 'update-offered.png');
      const rect = await session.windowRect();
      await click(session, '.update-banner button', 'Install and restart');
      for (let attempt = 0; attempt < 1200 && exeOf(appPid) !== join(install, 'tessaloom'); attempt++) {
        await sleep(50);
        if (attempt % 20 !== 0) continue;
        const banner = await session.execute(`return document.querySelector('.update-banner')?.textContent ?? null;`).catch(() => null);
        check(!banner?.includes('Update failed'), `banner: ${banner}`);
      }
      check(exeOf(appPid) === join(install, 'tessaloom'), `not restarted into the installed executable: ${exeOf(appPid)}`);
      check(readFileSync(join(install, 'tessaloom')).equals(app.bytes), 'the installed executable differs from the package');
      check(readdirSync(install).join() === 'tessaloom', `install folder: ${readdirSync(install)}`);
      // The restarted application's page runs, still signed in: it asks the
      // account service for the Strava link with the stored token.
      const restartedAt = fake.requests.length;
      await untilTrue(() => fake.requests.slice(restartedAt).some((r) => r.path === '/v1/strava/status' && fake.tokens.has(
        String(r.headers.authorization).replace('Bearer ', ''))), 'the restarted page signed in', 600);
      const picture = join(SHOTS, 'update-restarted.png');
      let mean = 1;
      let spread = 0;
      for (let attempt = 0; attempt < 80 && !(mean < 0.25 && spread > 0.02); attempt++) {
        await sleep(250);
        execFileSync('import', ['-window', 'root', picture]);
        execFileSync('convert', [picture, '-crop', `${rect.width}x${rect.height}+${rect.x}+${rect.y}`, '+repage', picture]);
        [mean, spread] = execFileSync('convert', [picture, '-format', '%[fx:mean] %[fx:standard_deviation]', 'info:'])
          .toString().split(' ').map(Number);
      }
      check(mean < 0.25 && spread > 0.02, `the restarted window is not painted (mean ${mean}, spread ${spread})`);
    } finally {
      await session.close();
      if (appPid !== null && exeOf(appPid)) process.kill(appPid, 'SIGTERM');
      await fake.stop();
      rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    }
  },
});
