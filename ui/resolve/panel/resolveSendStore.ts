// The outcome of a Resolve send, kept for the page's lifetime so the progress
// card still shows it after the export panel has closed.
import { create } from 'zustand';

export interface ResolveSendError {
  prefix: string;
  raw: string;
}

export interface ResolveSendState {
  busy: boolean;
  done: string | null;
  error: ResolveSendError | null;
}

export const useResolveSend = create<ResolveSendState>()(() => ({ busy: false, done: null, error: null }));

export function clearResolveOutcome(): void {
  useResolveSend.setState({ done: null, error: null });
}

// Once a bridge has been seen running, the first-time setup link never shows
// again while the page lives.
let seenRunning = false;

export function markSeenRunning(): void {
  seenRunning = true;
}

export function hasSeenRunning(): boolean {
  return seenRunning;
}
