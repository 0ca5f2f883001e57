// Transport actions shared by the buttons and the window's shortcuts.
import { useAppStore } from '../../app/store';
import { seekToFrame, stepFrames, stepSecond } from './timeMath';

const s = () => useAppStore.getState();

export function stepFrame(n: 1 | -1, second = false): void {
  const st = s();
  if (!(st.duration > 0)) return;
  st.setPlaying(false);
  st.setCurrentTime(second
    ? stepFrames(st.currentTime, st.project.fps, n * Math.round(st.project.fps || 30), st.duration)
    : stepFrames(st.currentTime, st.project.fps, n, st.duration));
}

// A second step from the keyboard lands on the frame nearest to time ± 1 s.
export function stepOneSecond(n: 1 | -1): void {
  const st = s();
  if (!(st.duration > 0)) return;
  st.setPlaying(false);
  st.setCurrentTime(stepSecond(st.currentTime, st.project.fps, n, st.duration));
}

export function seekTo(t: number, toFrame = true): void {
  const st = s();
  st.setPlaying(false);
  st.setCurrentTime(toFrame ? seekToFrame(t, st.project.fps, st.duration) : Math.min(Math.max(0, t), st.duration));
}

export function setInPoint(clear = false): void {
  const st = s();
  if (clear) {
    if (st.project.inPoint !== undefined) st.setProject({ inPoint: undefined });
  } else st.setProject({ inPoint: st.currentTime });
}

export function setOutPoint(clear = false): void {
  const st = s();
  if (clear) {
    if (st.project.outPoint !== undefined) st.setProject({ outPoint: undefined });
  } else st.setProject({ outPoint: st.currentTime });
}
