import { useEffect } from 'react';
import { useAppStore } from '../../app/store';

// While the timeline tab is active every gauge has a timeline to show.
export function useEnsureTimelines(): void {
  const active = useAppStore((s) => s.activePanel === 'timeline');
  const gauges = useAppStore((s) => s.gauges);
  const duration = useAppStore((s) => s.duration);
  useEffect(() => {
    if (active) useAppStore.getState().ensureAllTimelines();
  }, [active, gauges, duration]);
}
