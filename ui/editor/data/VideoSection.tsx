import { Film, Loader2, Plus, X } from 'lucide-react';
import { useState } from 'react';
import { InlineAlert } from '../../app/controls';
import { useAppStore, withoutHistory } from '../../app/store';
import { formatDuration } from '../../telemetry/format';
import { selectGpmfScan } from '../importing/importState';
import { importVideo, relinkVideo } from '../importing/useImport';
import { baseName } from '../../app/pathName';

function FormatMismatch() {
  const meta = useAppStore((s) => s.videoMeta);
  const project = useAppStore((s) => s.project);
  const [dismissed, setDismissed] = useState<string | null>(null);
  if (!meta || !(meta.width > 0)) return null;
  const { width, height } = project.resolution;
  const rate = typeof meta.fps === 'number' ? meta.fps : null;
  const sizeDiffers = meta.width !== width || meta.height !== height;
  const rateDiffers = rate !== null && rate !== project.fps;
  const key = `${meta.width}x${meta.height}@${rate}`;
  if ((!sizeDiffers && !rateDiffers) || dismissed === key) return null;
  const videoText = `${meta.width}×${meta.height}${rateDiffers ? ` · ${rate} fps` : ''}`;
  const projectText = `${width}×${height}${rateDiffers ? ` · ${project.fps} fps` : ''}`;
  return (
    <div className="mismatch">
      <p>Video is {videoText}; the project is {projectText}.</p>
      <div className="button-row">
        <button type="button" className="tl-btn is-accent" onClick={() => useAppStore.getState().matchVideoFormat()}>
          {rateDiffers ? 'Match video' : 'Match project size'}
        </button>
        <button type="button" className="tl-btn" onClick={() => setDismissed(key)}>Keep {projectText}</button>
      </div>
    </div>
  );
}

export function VideoSection() {
  const path = useAppStore((s) => s.project.videoPath);
  const meta = useAppStore((s) => s.videoMeta);
  const missing = useAppStore((s) => s.videoMissing);
  const error = useAppStore((s) => s.videoError);
  const scan = useAppStore((s) => selectGpmfScan(s));
  const own = useAppStore((s) => s.sources.find((x) => x.filePath === s.project.videoPath));
  const duration = useAppStore((s) => s.duration);
  const [asking, setAsking] = useState(false);
  const name = path ? baseName(path) : '';
  const clearVideo = () => useAppStore.getState().setProject({ videoPath: undefined });
  const removeBoth = () => {
    const s = useAppStore.getState();
    s.removeSource(own!.id);
    withoutHistory(() => s.setProject({ videoPath: undefined }));
    setAsking(false);
  };
  return (
    <section className="data-section" aria-label="Video">
      <h3 title="Your original file is never modified. Export a transparent overlay for your editor, or burn the gauges into this video as a finished MP4 / MOV.">Video</h3>
      {error && !missing ? (
        <InlineAlert title={`Couldn't play ${error.name}`}
          hint={error.reason.startsWith('No video track') ? "It's audio only. Pick a video file, or export a transparent overlay."
            : "HEVC and MKV aren't supported. Convert to H.264 MP4, or export a transparent overlay."}
          detail={error.reason} onDismiss={() => useAppStore.getState().setVideoError(null)} />
      ) : null}
      {path ? (
        <div className="video-row">
          <Film size={16} aria-hidden="true" />
          <div className="video-text">
            <span className="card-name" title={path}>{name}</span>
            {missing ? (
              <span className="note is-warn">File not found <button type="button" className="tl-btn" onClick={() => void relinkVideo()}>Locate…</button></span>
            ) : scan === 'scanning' ? (
              <span className="note"><Loader2 size={12} className="spin" aria-hidden="true" /> Looking for GoPro GPS data…</span>
            ) : meta ? (
              <span className="note num">{formatDuration(duration)} · {meta.width}×{meta.height}</span>
            ) : null}
          </div>
          <button type="button" className="tl-btn" title="Replace video" onClick={() => void importVideo()}>Replace</button>
          <button type="button" className="tl-icon-btn" title="Remove video" aria-label={`Remove ${name}`}
            onClick={() => (own ? setAsking(true) : clearVideo())}>
            <X size={14} aria-hidden="true" />
          </button>
        </div>
      ) : (
        <button type="button" className="tl-btn" onClick={() => void importVideo()}><Plus size={12} aria-hidden="true" /> Add video</button>
      )}
      {asking ? (
        <div className="confirm-row" role="group">
          <span>Also remove its GPS track?</span>
          <button type="button" className="tl-btn is-danger" onClick={removeBoth}>Remove both</button>
          <button type="button" className="tl-btn" onClick={() => { clearVideo(); setAsking(false); }}>Keep data</button>
          <button type="button" className="tl-btn" onClick={() => setAsking(false)}>Cancel</button>
        </div>
      ) : null}
      {scan === 'none' ? <p className="note">No GPS in this video. Add a GPX or FIT from your watch or bike computer.</p> : null}
      <FormatMismatch />
    </section>
  );
}
