// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  (window as unknown as { __TESSALOOM_NATIVE__: object }).__TESSALOOM_NATIVE__ = { origin: 'tessaloom://app' };
});

const calls: { cmd: string; args: unknown }[] = [];
let answers: Record<string, (args: Record<string, unknown>) => unknown> = {};
vi.mock('../../app/bridge/core', async (original) => {
  const real = await original<typeof import('../../app/bridge/core')>();
  return {
    ...real,
    invoke: vi.fn(async (cmd: string, args: Record<string, unknown>) => {
      calls.push({ cmd, args });
      const answer = answers[cmd];
      if (!answer) throw new Error('unexpected ' + cmd);
      return answer(args);
    }),
  };
});

import { emit } from '../../app/bridge/core';
import { useAppStore } from '../../app/store';
import {
  UPDATE_CHECK_INTERVAL_MS, UPDATE_DISMISSED_KEY, dismissUpdate, installUpdate, startUpdateChecks, useUpdate,
} from './updates';

const initial = useUpdate.getState();

beforeEach(() => {
  vi.useFakeTimers();
  calls.length = 0;
  answers = {};
  localStorage.clear();
  useUpdate.setState(initial, true);
  useAppStore.setState({ dirty: false, exporting: { ...useAppStore.getState().exporting, active: false } });
});
afterEach(() => vi.useRealTimers());

describe('update checks', () => {
  it('checks after 8 s and every 6 h; a dismissed version stays hidden until another one appears', async () => {
    let version = '0.10.3';
    answers['plugin:updater|check'] = () => ({ rid: 1, version });
    const stop = startUpdateChecks();
    await vi.advanceTimersByTimeAsync(7_999);
    expect(calls).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(useUpdate.getState()).toMatchObject({ update: { version: '0.10.3' }, dismissed: false });
    dismissUpdate();
    expect(localStorage.getItem(UPDATE_DISMISSED_KEY)).toBe('0.10.3');
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS);
    expect(useUpdate.getState().dismissed).toBe(true);
    version = '0.10.4';
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS);
    expect(useUpdate.getState()).toMatchObject({ update: { version: '0.10.4' }, dismissed: false });
    stop();
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS);
    expect(calls).toHaveLength(3);
  });

  it('keeps quiet when a check fails', async () => {
    answers['plugin:updater|check'] = () => {
      throw new Error('offline');
    };
    startUpdateChecks();
    await vi.advanceTimersByTimeAsync(8_000);
    expect(useUpdate.getState()).toMatchObject({ update: null, error: null });
  });
});

describe('installing', () => {
  const progressOf = (channel: string) => (event: string, data: object = {}) => emit(channel, { event, data });

  it('reports at most 99 % until done, then restarts', async () => {
    useUpdate.setState({ update: { rid: 7, version: '0.10.3' } });
    const seen: (number | null)[] = [];
    answers['plugin:updater|download_and_install'] = async (args) => {
      expect(args.rid).toBe(7);
      const send = progressOf(args.onEvent as string);
      send('Started', { contentLength: 1000 });
      send('Progress', { chunkLength: 500 });
      seen.push(useUpdate.getState().progress);
      send('Progress', { chunkLength: 500 });
      seen.push(useUpdate.getState().progress);
      send('Finished');
      return null;
    };
    answers['plugin:process|restart'] = () => null;
    await installUpdate();
    expect(seen).toEqual([50, 99]);
    expect(useUpdate.getState()).toMatchObject({ installed: true, progress: null });
    expect(calls.at(-1)?.cmd).toBe('plugin:process|restart');
  });

  it('stays at 0 without an announced size and shows a failure with checks resumed', async () => {
    useUpdate.setState({ update: { rid: 1, version: '0.10.3' } });
    answers['plugin:updater|download_and_install'] = async (args) => {
      const send = progressOf(args.onEvent as string);
      send('Started');
      send('Progress', { chunkLength: 4096 });
      expect(useUpdate.getState().progress).toBe(0);
      throw 'the package is signed with another key (AB, expected CD)';
    };
    await installUpdate();
    expect(useUpdate.getState()).toMatchObject({
      started: false, progress: null, installed: false, error: 'the package is signed with another key (AB, expected CD)',
    });
  });

  it('waits for a running export and asks about unsaved changes before restarting', async () => {
    useUpdate.setState({ update: { rid: 1, version: '0.10.3' } });
    answers['plugin:updater|download_and_install'] = () => null;
    answers['plugin:dialog|message'] = () => false;
    answers['plugin:process|restart'] = () => null;
    useAppStore.setState({ exporting: { ...useAppStore.getState().exporting, active: true } });
    await installUpdate();
    expect(calls.map((c) => c.cmd)).toEqual(['plugin:updater|download_and_install']);
    useAppStore.setState({ dirty: true, exporting: { ...useAppStore.getState().exporting, active: false } });
    const { restartToUpdate } = await import('./updates');
    await restartToUpdate();
    expect(calls.map((c) => c.cmd)).toEqual(['plugin:updater|download_and_install', 'plugin:dialog|message']);
    expect(useUpdate.getState().installed).toBe(true);
  });
});
