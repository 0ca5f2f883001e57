// The stage: a frame of the project's aspect with the video behind the
// overlay canvas and the start screens over an empty project.
import { useLayoutEffect, useRef, useState } from 'react';
import { useAppStore } from '../../app/store';
import { StageVideo } from './StageVideo';
import { StartScreen } from './StartScreens';
import { VideoErrorToast } from './VideoErrorToast';
import { stageSize } from './stageSize';
import { usePlaybackClock } from './usePlaybackClock';

export function EditorCanvas() {
  const container = useRef<HTMLDivElement>(null);
  const [room, setRoom] = useState({ width: 800, height: 450 });
  const resolution = useAppStore((s) => s.project.resolution);
  const rulers = useAppStore((s) => s.showRulers);
  const videoPath = useAppStore((s) => s.project.videoPath);
  const missing = useAppStore((s) => s.videoMissing);
  usePlaybackClock();

  useLayoutEffect(() => {
    const el = container.current;
    if (!el) return;
    const measure = () => setRoom({ width: el.clientWidth, height: el.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const size = stageSize(room.width, room.height, resolution, rulers);
  return (
    <div className="stage" ref={container}>
      <div className={`stage-frame${videoPath && !missing ? '' : ' is-empty'}`} style={{ width: size.width, height: size.height }}>
        {videoPath && !missing ? <StageVideo key={`${videoPath}|${missing}`} path={videoPath} /> : null}
        <canvas className="stage-canvas" data-stage-canvas="" />
      </div>
      <StartScreen />
      <VideoErrorToast />
    </div>
  );
}
