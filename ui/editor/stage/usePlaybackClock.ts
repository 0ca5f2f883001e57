// Without a video the editor's own clock advances the time while playing.
import { useEffect } from 'react';
import { useAppStore } from '../../app/store';

export function advanceClock(t: number, elapsed: number, duration: number, outPoint: number | undefined): { time: number; stop: boolean } {
  const stopAt = outPoint !== undefined && t < outPoint ? outPoint : duration;
  const next = t + elapsed;
  return next >= stopAt ? { time: stopAt, stop: true } : { time: next, stop: false };
}

export function usePlaybackClock(): void {
  const playing = useAppStore((s) => s.playing);
  const hasVideo = useAppStore((s) => !!s.project.videoPath);
  useEffect(() => {
    if (!playing || hasVideo) return;
    let last = performance.now();
    let frame = requestAnimationFrame(function tick(now) {
      const s = useAppStore.getState();
      const { time, stop } = advanceClock(s.currentTime, (now - last) / 1000, s.duration, s.project.outPoint);
      last = now;
      s.setCurrentTime(time);
      if (stop) s.setPlaying(false);
      else frame = requestAnimationFrame(tick);
    });
    return () => cancelAnimationFrame(frame);
  }, [playing, hasVideo]);
}
