// The project's video behind the overlay canvas: it follows the editor's
// time, reports its format, and explains files it cannot play.
import { useEffect, useRef } from 'react';
import { fileExists, videoFps } from '../../app/commands';
import { fileSrc } from '../../app/dialogs';
import { sourcesDuration, useAppStore, withoutHistory } from '../../app/store';
import {
  NO_VIDEO_TRACK_MESSAGE, UNSUPPORTED_VIDEO_MESSAGE, missingVideoReason, moreThanAFrameOff, snapFrameRate, videoName,
} from './videoSync';

// The time the element itself last put into the store, so that copying it in
// does not seek the element back.
export const reportedTime = { value: -1 };

const store = useAppStore;

function dropVideo(): void {
  withoutHistory(() => store.getState().setProject({ videoPath: undefined }));
}

async function onMetadata(el: HTMLVideoElement, path: string): Promise<void> {
  const s = store.getState();
  if (el.videoWidth === 0) {
    dropVideo();
    store.getState().setDuration(sourcesDuration(store.getState().sources));
    let rate: number | null = null;
    try {
      rate = await videoFps(path);
    } catch {
      rate = null;
    }
    if (!store.getState().project.videoPath) {
      store.getState().setVideoError({
        name: videoName(path), reason: rate !== null ? UNSUPPORTED_VIDEO_MESSAGE : NO_VIDEO_TRACK_MESSAGE,
      });
    }
    return;
  }
  const duration = Number.isFinite(el.duration) ? el.duration : sourcesDuration(s.sources);
  s.setDuration(duration);
  s.setVideoMeta({ width: el.videoWidth, height: el.videoHeight, duration: Number.isFinite(el.duration) ? el.duration : 0 });
  store.setState({ videoMissing: false });
  let probed: number | null = null;
  try {
    probed = await videoFps(path);
  } catch {
    probed = null;
  }
  const now = store.getState();
  if (probed === null || now.project.videoPath !== path || !now.videoMeta) return;
  const fps = snapFrameRate(probed);
  if (fps !== null) now.setVideoMeta({ ...now.videoMeta, fps });
}

async function onError(path: string): Promise<void> {
  store.getState().setPlaying(false);
  let missing = false;
  try {
    missing = (await fileExists(path)) === false;
  } catch {
    missing = false;
  }
  const s = store.getState();
  if (s.project.videoPath !== path) return;
  if (missing) {
    store.setState({ videoMissing: true });
  } else {
    dropVideo();
  }
  if (!(missing && s.duration > 0)) store.getState().setDuration(sourcesDuration(store.getState().sources));
  store.getState().setVideoError({ name: videoName(path), reason: missing ? missingVideoReason(path) : UNSUPPORTED_VIDEO_MESSAGE });
}

export function StageVideo({ path }: { path: string }) {
  const ref = useRef<HTMLVideoElement>(null);

  // Follow the editor's time and its play state.
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    reportedTime.value = -1;
    const rate = () => {
      const s = store.getState();
      return s.videoMeta?.fps ?? s.project.fps;
    };
    const unsubscribe = store.subscribe((s, prev) => {
      if (s.playing !== prev.playing) {
        if (s.playing) {
          el.play().catch(() => store.getState().setPlaying(false));
        } else {
          el.pause();
          el.currentTime = s.currentTime + 0.0001;
        }
      }
      if (s.currentTime !== prev.currentTime && s.currentTime !== reportedTime.value &&
        moreThanAFrameOff(el.currentTime, s.currentTime, rate())) {
        el.currentTime = s.currentTime + 0.0001;
      }
    });
    return unsubscribe;
  }, []);

  // While playing, the video is the clock.
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    let frame = 0;
    const tick = () => {
      frame = requestAnimationFrame(tick);
      const s = store.getState();
      if (!s.playing || s.exporting.active) return;
      const out = s.project.outPoint;
      if (out !== undefined && s.currentTime < out && el.currentTime >= out) {
        el.pause();
        reportedTime.value = out;
        s.setCurrentTime(out);
        s.setPlaying(false);
        return;
      }
      reportedTime.value = el.currentTime;
      if (el.currentTime !== s.currentTime) s.setCurrentTime(el.currentTime);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, []);

  return (
    <video
      ref={ref}
      className="stage-video"
      data-stage-video=""
      src={fileSrc(path)}
      crossOrigin="anonymous"
      muted
      playsInline
      preload="auto"
      onLoadedMetadata={(e) => void onMetadata(e.currentTarget, path)}
      onError={() => void onError(path)}
      onEnded={(e) => {
        // The last animation frame may have come well before the end.
        const end = e.currentTarget.currentTime;
        reportedTime.value = end;
        store.getState().setCurrentTime(end);
        store.getState().setPlaying(false);
      }}
    />
  );
}
