// The recording clock of the project video: from its own GPS source when it
// has one, else from the movie header, asked once per video.
import { useEffect, useState } from 'react';
import { videoTimeSpan } from '../../app/commands';
import { useAppStore } from '../../app/store';
import type { Span } from '../../telemetry/sync';

const probed = new Map<string, Promise<[number, number] | null>>();

function probe(path: string): Promise<[number, number] | null> {
  let answer = probed.get(path);
  if (!answer) {
    answer = videoTimeSpan(path).catch(() => null);
    probed.set(path, answer);
  }
  return answer;
}

export function useVideoSpan(): Span | null {
  const videoPath = useAppStore((s) => s.project.videoPath);
  const duration = useAppStore((s) => s.duration);
  const ownStart = useAppStore((s) => s.sources.find((x) => x.filePath === s.project.videoPath)?.track.startUnix);
  const [header, setHeader] = useState<{ path: string; span: [number, number] | null } | null>(null);
  useEffect(() => {
    if (!videoPath || typeof ownStart === 'number') return;
    let live = true;
    void probe(videoPath).then((span) => {
      if (live) setHeader({ path: videoPath, span });
    });
    return () => {
      live = false;
    };
  }, [videoPath, ownStart]);
  if (!videoPath) return null;
  if (typeof ownStart === 'number') return { start: ownStart, dur: duration, utc: true };
  if (header?.path !== videoPath || !header.span) return null;
  return { start: header.span[0], dur: duration > 0 ? duration : header.span[1] };
}
