// A loopback stand-in for the account service and its web site: e-mail
// sign-in, the browser hand-off (the site's app-login page redirects to the
// app's loopback callback), the Strava proxy with streams made from a real
// recording, publishing, usage events and an update feed. It answers the app
// origin with CORS as a real service must, and records every request.
import { randomBytes, randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';

const APP_ORIGIN = 'tessaloom://app';

// Streams as the proxy returns them, from a GPX recording of a run.
export function streamsFromGpx(path) {
  const text = readFileSync(path, 'utf8');
  const points = [...text.matchAll(/<trkpt lat="([-\d.]+)" lon="([-\d.]+)">(.*?)<\/trkpt>/gs)].map((m) => ({
    lat: Number(m[1]),
    lon: Number(m[2]),
    ele: Number(/<ele>([-\d.]+)<\/ele>/.exec(m[3])?.[1]),
    time: Date.parse(/<time>([^<]+)<\/time>/.exec(m[3])?.[1]) / 1000,
    cadence: Number(/<cadence>(\d+)<\/cadence>/.exec(m[3])?.[1]),
    temp: Number(/Temperature>([-\d.]+)</.exec(m[3])?.[1]),
  }));
  const start = points[0].time;
  let distance = 0;
  const streams = { time: [], latlng: [], altitude: [], distance: [], velocity_smooth: [], cadence: [], temp: [] };
  points.forEach((p, i) => {
    const q = points[Math.max(0, i - 1)];
    const dy = (p.lat - q.lat) * 111_320;
    const dx = (p.lon - q.lon) * 111_320 * Math.cos((p.lat * Math.PI) / 180);
    const step = Math.hypot(dx, dy);
    distance += step;
    streams.time.push(p.time - start);
    streams.latlng.push([p.lat, p.lon]);
    streams.altitude.push(p.ele);
    streams.distance.push(Math.round(distance * 10) / 10);
    streams.velocity_smooth.push(i === 0 ? 0 : Math.round((step / Math.max(1, p.time - q.time)) * 100) / 100);
    streams.cadence.push(p.cadence);
    streams.temp.push(p.temp);
  });
  return { streams, startDate: new Date(start * 1000).toISOString().replace('.000', '') };
}

export async function startAccountServer({ users = {}, activity = null, streams = null, update = null } = {}) {
  const requests = [];
  const tokens = new Map();
  const codes = new Map();
  const published = [];
  let base = '';
  const issue = (email) => {
    const token = randomBytes(24).toString('base64url');
    tokens.set(token, email);
    return token;
  };
  const who = (request) => tokens.get(String(request.headers.authorization ?? '').replace(/^Bearer /, '')) ?? null;

  const server = createServer((request, response) => {
    let raw = '';
    request.setEncoding('utf8');
    request.on('data', (chunk) => { raw += chunk; });
    request.on('end', () => {
      const url = new URL(request.url, 'http://fake');
      let body = null;
      try {
        body = raw ? JSON.parse(raw) : null;
      } catch {
        body = raw;
      }
      if (request.method !== 'OPTIONS') requests.push({ method: request.method, path: url.pathname, query: url.search, headers: request.headers, body });
      const cors = {
        'Access-Control-Allow-Origin': APP_ORIGIN,
        'Access-Control-Allow-Headers': 'authorization, content-type',
        'Access-Control-Allow-Methods': 'GET, POST, DELETE, OPTIONS',
        'Access-Control-Expose-Headers': 'set-auth-token',
        Vary: 'Origin',
      };
      const send = (status, payload, headers = {}) => {
        const text = payload === null ? '' : typeof payload === 'string' || Buffer.isBuffer(payload) ? payload : JSON.stringify(payload);
        response.writeHead(status, { 'Content-Type': typeof payload === 'object' && !Buffer.isBuffer(payload) ? 'application/json' : 'text/html',
          'Content-Length': Buffer.byteLength(text), ...cors, ...headers });
        response.end(text);
      };
      if (request.method === 'OPTIONS') return send(204, null);
      const path = url.pathname;
      const post = request.method === 'POST';

      if (path === '/api/auth/sign-in/email' && post) {
        if (!body?.email || users[body.email] !== body.password) return send(401, { message: 'Invalid email or password' });
        const token = issue(body.email);
        return send(200, { user: { email: body.email } }, { 'set-auth-token': token });
      }
      if (path === '/api/auth/sign-out' && post) {
        tokens.delete(String(request.headers.authorization ?? '').replace(/^Bearer /, ''));
        return send(200, {});
      }
      if (path === '/app-login') {
        // The site signs the browser's user in and hands a one-time code back.
        const email = Object.keys(users)[0];
        const code = randomBytes(12).toString('base64url');
        codes.set(code, email);
        const back = `http://127.0.0.1:${url.searchParams.get('port')}/callback?code=${code}&state=${url.searchParams.get('state')}`;
        return send(302, '', { Location: back });
      }
      if (path === '/v1/app-handoff/redeem' && post) {
        const email = codes.get(body?.code);
        if (!email) return send(400, { error: 'invalid_code' });
        codes.delete(body.code);
        return send(200, { token: issue(email), email });
      }
      if (path === '/v1/events' && post) return send(204, null);
      if (path.startsWith('/gallery/')) return send(200, '<!doctype html><title>Listing</title>');
      if (path === '/update.json' && update) return send(200, update.feed());
      if (path.startsWith('/packages/') && update) return send(200, update.package(path));

      if (!who(request)) return send(401, { error: 'unauthorized' });
      if (path === '/v1/strava/status') {
        return send(200, { configured: true, linked: true, athlete: { name: 'E2E Runner' }, linked_at: 1_700_000_000, linked_from: 'desktop', saved_count: 0 });
      }
      const activityRoute = /^\/v1\/strava\/activities\/(\d+)(\/streams)?$/.exec(path);
      if (activityRoute && activity) {
        if (activityRoute[1] !== String(activity.id)) return send(404, { error: 'not_found' });
        return send(200, activityRoute[2] ? { streams } : { activity });
      }
      if (path === '/v1/strava/saved' && post) return send(200, {});
      if (path === '/v1/profiles' && post) {
        const id = randomUUID();
        published.push({ body, authorization: request.headers.authorization });
        return send(200, { id, url: `${base}/gallery/${id}`, thumbDropped: false });
      }
      return send(404, { error: 'not_found' });
    });
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    requests,
    published,
    tokens,
    stop: () => new Promise((done) => {
      server.closeAllConnections();
      server.close(() => done());
    }),
  };
}
