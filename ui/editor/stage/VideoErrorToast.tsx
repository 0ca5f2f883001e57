// The stage's notice of a video it cannot play, while the data panel (which
// shows the same error in place) is not open.
import { useEffect, useState } from 'react';
import { useAppStore } from '../../app/store';

const TOAST_MS = 8000;

export function VideoErrorToast() {
  const error = useAppStore((s) => s.videoError);
  const onData = useAppStore((s) => s.activePanel === 'data');
  const [dismissed, setDismissed] = useState<typeof error>(null);
  useEffect(() => {
    if (!error) return;
    const timer = setTimeout(() => setDismissed(error), TOAST_MS);
    return () => clearTimeout(timer);
  }, [error]);
  if (!error || onData || dismissed === error) return null;
  return (
    <div className="stage-toast" role="alert">
      <strong>Couldn't play {error.name}</strong>
      <span>{error.reason}</span>
      <button type="button" className="tl-btn" onClick={() => setDismissed(error)}>Dismiss</button>
    </div>
  );
}
