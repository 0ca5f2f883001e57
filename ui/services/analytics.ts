// Anonymous usage events: a queue in local storage sent in batches to the
// account service. They carry an installation id, never the session token.
import { invoke } from '../app/bridge/core';
import { isWeb } from '../app/platform';
import { readPref, useAppStore, writePref } from '../app/store';
import { isGaugeKind } from '../gauges';
import { apiBase } from './apiBase';

export const INSTALL_ID_KEY = 'overlay.installId';
export const ANALYTICS_OFF_KEY = 'overlay.analyticsOff';
export const ANALYTICS_QUEUE_KEY = 'overlay.analyticsQueue';
export const ANALYTICS_BATCH = 50;
export const ANALYTICS_QUEUE_CAP = 500;
export const ANALYTICS_FLUSH_MS = 60_000;
const ANALYTICS_TIMEOUT_MS = 10_000;
export const BUILT_IN_FONTS = ['Inter Variable', 'JetBrains Mono Variable'];

export interface UsageEvent {
  name: string;
  ts: number;
  props: Record<string, unknown>;
}

function loadQueue(): UsageEvent[] {
  try {
    const stored: unknown = JSON.parse(readPref(ANALYTICS_QUEUE_KEY) ?? '[]');
    return Array.isArray(stored) ? (stored as UsageEvent[]).slice(-ANALYTICS_QUEUE_CAP) : [];
  } catch {
    return [];
  }
}

let queue: UsageEvent[] = loadQueue();
let flushing = false;
let appVersion: string | null = null;
let started = false;

const optedOut = () => readPref(ANALYTICS_OFF_KEY) === '1';
const storeQueue = () => writePref(ANALYTICS_QUEUE_KEY, JSON.stringify(queue));

function installId(): string {
  const known = readPref(INSTALL_ID_KEY);
  if (known) return known;
  const made = crypto.randomUUID();
  writePref(INSTALL_ID_KEY, made);
  return made;
}

export function osName(userAgent = typeof navigator === 'undefined' ? '' : navigator.userAgent): string {
  if (/mac/i.test(userAgent)) return 'mac';
  if (userAgent.includes('Win')) return 'windows';
  return 'linux';
}

export function trackEvent(name: string, props: Record<string, unknown> = {}): void {
  if (optedOut()) return;
  queue.push({ name, ts: Math.floor(Date.now() / 1000), props });
  if (queue.length > ANALYTICS_QUEUE_CAP) queue = queue.slice(-ANALYTICS_QUEUE_CAP);
  storeQueue();
  if (queue.length >= ANALYTICS_BATCH) void flushEvents();
}

async function versionOnce(): Promise<string> {
  if (appVersion === null) {
    try {
      appVersion = isWeb ? 'dev' : String(await invoke<string>('plugin:app|version'));
    } catch {
      appVersion = 'dev';
    }
  }
  return appVersion;
}

export async function flushEvents(keepalive = false): Promise<void> {
  if (flushing || queue.length === 0 || optedOut()) return;
  flushing = true;
  const batch = queue.slice(0, ANALYTICS_BATCH);
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), ANALYTICS_TIMEOUT_MS);
  try {
    const body = JSON.stringify({ installId: installId(), appVersion: await versionOnce(), os: osName(), events: batch });
    const response = await fetch(apiBase() + '/v1/events', {
      method: 'POST', headers: { 'content-type': 'application/json' }, body, keepalive, signal: abort.signal,
    });
    if (response.status !== 429 && response.status < 500) {
      // The cap may have dropped some of the batch meanwhile: remove exactly
      // the events sent, wherever they are now.
      const sent = new Set(batch);
      queue = queue.filter((event) => !sent.has(event));
      storeQueue();
    }
  } catch {
    // kept for the next flush
  } finally {
    clearTimeout(timer);
    flushing = false;
  }
}

export function startAnalytics(): void {
  if (started) return;
  started = true;
  trackEvent('app_open');
  void flushEvents();
  setInterval(() => void flushEvents(), ANALYTICS_FLUSH_MS);
  window.addEventListener('pagehide', () => void flushEvents(true));
}

export function durationBucket(seconds: number): string {
  const minutes = seconds / 60;
  if (minutes < 1) return '<1m';
  if (minutes < 10) return '1-10m';
  if (minutes < 30) return '10-30m';
  if (minutes < 60) return '30-60m';
  if (minutes < 180) return '1-3h';
  return '3h+';
}

const CLASSES: [string[], string][] = [
  [['ffmpeg'], 'ffmpeg'],
  [['no space', 'disk full', 'enospc'], 'disk_full'],
  [['permission', 'denied', 'read-only', 'eacces'], 'permission'],
  [["doesn't match the project"], 'aspect_mismatch'],
  [['range is empty'], 'empty_range'],
  [['output folder'], 'output_dir'],
  [['inflate', 'lens count', 'lens sum', 'rawlen'], 'ipc'],
  [['videoencoder', 'webcodecs', 'encode'], 'encoder'],
  [['memory', 'allocation'], 'memory'],
];

export function errorClass(error: unknown): string {
  const text = (error instanceof Error ? error.message : String(error)).toLowerCase();
  return CLASSES.find(([words]) => words.some((word) => text.includes(word)))?.[1] ?? 'other';
}

export function exportContext(): Record<string, unknown> {
  const s = useAppStore.getState();
  const visible = s.gauges.filter((g) => g.visible);
  const fillColor = (g: (typeof visible)[number]): string | null => {
    const fill = g.style?.bar?.fill;
    if (!fill) return null;
    const color = fill.type === 'solid' ? fill.color : fill.gradient?.stops?.[0]?.color;
    return typeof color === 'string' ? color.toLowerCase() : null;
  };
  const profile = s.activeProfileId
    ? s.activeProfileId.startsWith('builtin.') ? s.activeProfileId : 'custom'
    : 'none';
  const font = s.project.look.valueFont;
  return {
    gauge_count: visible.length,
    gauges: visible.slice(0, 40).map((g) => ({ kind: isGaugeKind(g.kind) ? g.kind : 'other', variant: g.variant, color: fillColor(g) })),
    animated: visible.filter((g) => g.timeline?.enabled).length,
    basemaps: [...new Set(visible.map((g) => g.value?.mapStyle).filter((m): m is NonNullable<typeof m> => !!m))],
    profile,
    accent: s.project.look.accent.toLowerCase(),
    font: BUILT_IN_FONTS.includes(font) ? font : 'custom',
    units: s.project.unitSystem,
  };
}

export async function trackExport<R extends { cancelled?: boolean; sendError?: unknown }>(
  props: Record<string, unknown>, run: () => Promise<R>,
): Promise<R> {
  const final = { ...props, ...exportContext() };
  trackEvent('export_started', { format: props.format });
  const began = Date.now();
  try {
    const result = await run();
    const ms = Math.round(Date.now() - began);
    if (result.cancelled) trackEvent('export', { ...final, outcome: 'cancelled', ms });
    else if (result.sendError) trackEvent('export', { ...final, outcome: 'error', error: 'resolve_bridge', ms });
    else trackEvent('export', { ...final, outcome: 'ok', ms });
    return result;
  } catch (error) {
    trackEvent('export', { ...final, outcome: 'error', error: errorClass(error), ms: Math.round(Date.now() - began) });
    throw error;
  }
}

// Tests read and reset the module's queue.
export function analyticsQueueForTests(): UsageEvent[] {
  return queue;
}
export function reloadAnalyticsForTests(): void {
  queue = loadQueue();
  flushing = false;
  appVersion = null;
}
