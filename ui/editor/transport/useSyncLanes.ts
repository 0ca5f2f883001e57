// Whether the sync lanes show, from the stored preference and the project.
import { useSyncExternalStore } from 'react';
import { readPref, useAppStore, writePref } from '../../app/store';
import { SYNC_LANES_KEY, syncLanesPreference } from './timeMath';

const subscribers = new Set<() => void>();
const subscribe = (fn: () => void) => {
  subscribers.add(fn);
  return () => subscribers.delete(fn);
};

export function useSyncLanes() {
  const stored = useSyncExternalStore(subscribe, () => readPref(SYNC_LANES_KEY));
  const hasVideo = useAppStore((s) => !!s.project.videoPath);
  const hasSources = useAppStore((s) => s.sources.length > 0);
  const duration = useAppStore((s) => s.duration);
  const onTimeline = useAppStore((s) => s.activePanel === 'timeline');
  const on = syncLanesPreference(stored, hasVideo);
  const canShow = hasSources && duration > 0 && !onTimeline;
  return {
    shown: on && canShow,
    checked: on && canShow,
    toggleable: hasSources && !onTimeline,
    toggle: () => {
      writePref(SYNC_LANES_KEY, on ? '0' : '1');
      for (const fn of subscribers) fn();
    },
  };
}
