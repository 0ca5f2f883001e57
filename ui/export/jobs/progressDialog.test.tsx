// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useAppStore } from '../../app/store';
import { useResolveSend, type ResolveSendState } from '../../resolve/panel/resolveSendStore';
import { ExportProgressDialog } from './ExportProgressDialog';
import { type ExportOutcome, useExportJobs } from './exportJobsStore';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let host: HTMLElement;
beforeEach(() => {
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  useAppStore.getState().setExporting({ active: false, cancel: false });
  useExportJobs.setState({ current: null, result: null, retry: null });
  useResolveSend.setState({ busy: false, done: null, error: null });
});
afterEach(() => {
  act(() => root?.unmount());
  document.body.innerHTML = '';
});

const card = () => ({
  title: host.querySelector('.export-card-title')?.textContent ?? null,
  text: host.querySelector('.export-card-text')?.textContent ?? null,
});

describe('the progress card and a Resolve send', () => {
  it.each([
    ['nothing to show', null, {}, { title: null, text: null }],
    ['a send still preparing', null, { busy: true }, { title: null, text: 'Sending to DaVinci Resolve…' }],
    ['a send done', null, { done: 'Added 3 overlay layer(s) to your timeline.' },
      { title: 'Sent to Resolve', text: 'Added 3 overlay layer(s) to your timeline.' }],
    ['a send cancelled', null, { done: 'Cancelled after placing 1 layer(s).' },
      { title: 'Cancelled', text: 'Cancelled after placing 1 layer(s).' }],
    ['a send failed', null, { error: { prefix: 'DaVinci Resolve', raw: 'No timeline is open. Open a timeline and try again.' } },
      { title: 'DaVinci Resolve', text: 'No timeline is open. Open a timeline and try again.' }],
    ['a job outcome comes first', { kind: 'done', text: 'Saved ride.mov', path: '/o/ride.mov' } as ExportOutcome,
      { done: 'Added 1 overlay layer(s) to your timeline.' }, { title: 'Export saved', text: 'ride.mov' }],
  ] as const)('%s', (_n, result, send: Partial<ResolveSendState>, expected) => {
    useExportJobs.setState({ result });
    useResolveSend.setState(send);
    act(() => root!.render(<ExportProgressDialog />));
    expect(card()).toEqual(expected);
  });

  it('Dismiss clears the job outcome and the send outcome together', () => {
    useExportJobs.setState({ result: { kind: 'cancelled', text: 'Cancelled — no video saved' } });
    useResolveSend.setState({ done: 'Added 1 overlay layer(s) to your timeline.', error: { prefix: 'p', raw: 'r' } });
    act(() => root!.render(<ExportProgressDialog />));
    act(() => [...host.querySelectorAll('button')].find((b) => b.textContent === 'Dismiss')!.click());
    expect([useExportJobs.getState().result, useResolveSend.getState().done, useResolveSend.getState().error]).toEqual([null, null, null]);
    expect(host.textContent).toBe('');
  });
});
