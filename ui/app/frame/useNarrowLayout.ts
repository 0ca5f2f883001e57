import { useSyncExternalStore } from 'react';
import { NARROW_QUERY } from './panels';

const query = () => (typeof window !== 'undefined' && window.matchMedia ? window.matchMedia(NARROW_QUERY) : null);

export function useNarrowLayout(): boolean {
  return useSyncExternalStore(
    (notify) => {
      const q = query();
      q?.addEventListener('change', notify);
      return () => q?.removeEventListener('change', notify);
    },
    () => query()?.matches ?? false,
  );
}
