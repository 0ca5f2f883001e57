// What the picker loads: pages of activities, a pasted link's activity and
// the selected activity's Track. Each effect drops answers it no longer wants.
import { useEffect, useState } from 'react';
import { errorText } from '../../../app/commandTypes';
import type { Track } from '../../../telemetry/track';
import type { Span } from '../../../telemetry/sync';
import { StravaError, fetchStravaTrack, getActivity, listActivities, resolveStravaInput } from '../stravaApi';
import { parseStravaInput } from '../stravaTrack';
import { type DateChoice, type PickerActivity, requestRange } from './pickerFilters';

export const PAGE_SIZE = 100;

export interface ActivityPages {
  list: PickerActivity[];
  loading: boolean;
  error: string | null;
  more: boolean;
}

export function useActivityPages(date: DateChoice, overlapOnly: boolean, clip: Span | null, page: number): ActivityPages {
  const [state, setState] = useState<ActivityPages>({ list: [], loading: true, error: null, more: false });
  const clipStart = clip?.start;
  const clipDur = clip?.dur;
  useEffect(() => {
    let live = true;
    setState((s) => ({ ...s, loading: true, error: null }));
    const span = clipStart !== undefined && clipDur !== undefined ? { start: clipStart, dur: clipDur } : null;
    const range = requestRange(date, overlapOnly, span, Math.floor(Date.now() / 1000));
    listActivities({ ...range, page, perPage: PAGE_SIZE }).then(
      (batch) => {
        if (!live) return;
        const got = batch as PickerActivity[];
        setState((s) => {
          const known = new Set(s.list.map((a) => String(a.id)));
          const list = page === 1 ? got : [...s.list, ...got.filter((a) => !known.has(String(a.id)))];
          return { list, loading: false, error: null, more: got.length === PAGE_SIZE };
        });
      },
      (error) => live && setState((s) => ({ ...s, loading: false, error: errorText(error), more: false })),
    );
    return () => {
      live = false;
    };
  }, [date, overlapOnly, clipStart, clipDur, page]);
  return state;
}

export type LinkLookup =
  | { state: 'none' }
  | { state: 'looking' }
  | { state: 'found'; activity: PickerActivity }
  | { state: 'failed'; error: string };

export function useLinkLookup(text: string): LinkLookup {
  const parsed = parseStravaInput(text);
  const key = parsed ? JSON.stringify(parsed) : null;
  const [lookup, setLookup] = useState<{ key: string; result: LinkLookup } | null>(null);
  useEffect(() => {
    if (!key) return;
    let live = true;
    setLookup({ key, result: { state: 'looking' } });
    (async () => {
      const id = await resolveStravaInput(JSON.parse(key));
      if (id === null) throw new StravaError('bad_url');
      return (await getActivity(id)) as PickerActivity;
    })().then(
      (activity) => live && setLookup({ key, result: { state: 'found', activity } }),
      (error) => live && setLookup({ key, result: { state: 'failed', error: errorText(error) } }),
    );
    return () => {
      live = false;
    };
  }, [key]);
  if (!key) return { state: 'none' };
  return lookup?.key === key ? lookup.result : { state: 'looking' };
}

export type TrackLoad = { id: string; track: Track | null; error: string | null };

export function useStravaTrack(id: string | null): TrackLoad | null {
  const [load, setLoad] = useState<TrackLoad | null>(null);
  useEffect(() => {
    if (id === null) return;
    let live = true;
    fetchStravaTrack(id).then(
      (track) => live && setLoad({ id, track, error: null }),
      (error) => live && setLoad({ id, track: null, error: errorText(error) }),
    );
    return () => {
      live = false;
    };
  }, [id]);
  return id !== null && load?.id === id ? load : null;
}
