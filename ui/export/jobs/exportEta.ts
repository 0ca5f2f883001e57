// Time left from the frames of the last few seconds.
import { useEffect, useRef, useState } from 'react';
import { formatDuration } from '../../telemetry/format';

export interface EtaSample {
  at: number;
  frame: number;
}

export interface Eta {
  elapsed: string | null;
  eta: string;
  fps: string | null;
}

export function addSample(samples: EtaSample[], at: number, frame: number): EtaSample[] {
  const next = [...samples, { at, frame }];
  while (next.length > 2 && at - next[0].at > 10_000) next.shift();
  return next;
}

export function estimate(samples: readonly EtaSample[], now: number, frame: number, total: number, startedAt: number | null, active: boolean): Eta {
  if (!active || startedAt === null) return { elapsed: null, eta: 'estimating…', fps: null };
  const elapsed = formatDuration((now - startedAt) / 1000);
  const newest = samples[samples.length - 1];
  const oldest = newest && samples.find((s) => newest.at - s.at <= 5000);
  const seconds = newest && oldest ? (newest.at - oldest.at) / 1000 : 0;
  const rate = newest && oldest && seconds > 0 && newest.frame > oldest.frame ? (newest.frame - oldest.frame) / seconds : 0;
  if (!rate || frame === 0) return { elapsed, eta: 'estimating…', fps: null };
  const remaining = Math.max(0, total - frame);
  return {
    elapsed,
    eta: remaining === 0 ? 'finishing…' : `~${formatDuration(remaining / rate)} left`,
    fps: `${rate.toFixed(1)} fps`,
  };
}

export function useExportEta(active: boolean, frame: number, total: number, startedAt: number | null): Eta {
  const samples = useRef<EtaSample[]>([]);
  const [, tick] = useState(0);
  useEffect(() => {
    samples.current = [];
  }, [startedAt]);
  useEffect(() => {
    if (active) samples.current = addSample(samples.current, Date.now(), frame);
  }, [active, frame]);
  useEffect(() => {
    if (!active) return;
    const timer = setInterval(() => tick((n) => n + 1), 1000);
    return () => clearInterval(timer);
  }, [active]);
  return estimate(samples.current, Date.now(), frame, total, startedAt, active);
}
