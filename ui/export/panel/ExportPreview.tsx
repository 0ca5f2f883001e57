// A small live copy of the stage: the editor's video letterboxed on black
// with its overlay canvas on top, refreshed at most every 50 ms.
import { useEffect, useRef } from 'react';

export const previewSize = (w: number, h: number) => ({
  width: 640, height: Math.max(2, Math.round((640 * h) / w)), shown: Math.min(288, Math.round((880 * h) / w)),
});

export function ExportPreview({ w, h }: { w: number; h: number }) {
  const ref = useRef<HTMLCanvasElement>(null);
  const size = previewSize(w, h);
  useEffect(() => {
    let frame = 0;
    let last = 0;
    const paint = (now: number) => {
      frame = requestAnimationFrame(paint);
      if (now - last < 50) return;
      last = now;
      const canvas = ref.current;
      const ctx = canvas?.getContext('2d');
      if (!canvas || !ctx) return;
      ctx.clearRect(0, 0, canvas.width, canvas.height);
      const video = document.querySelector<HTMLVideoElement>('[data-stage-video]');
      if (video && video.readyState >= 2 && video.videoWidth > 0) {
        ctx.fillStyle = '#000';
        ctx.fillRect(0, 0, canvas.width, canvas.height);
        const k = Math.min(canvas.width / video.videoWidth, canvas.height / video.videoHeight);
        const vw = video.videoWidth * k;
        const vh = video.videoHeight * k;
        ctx.drawImage(video, (canvas.width - vw) / 2, (canvas.height - vh) / 2, vw, vh);
      }
      const overlay = document.querySelector<HTMLCanvasElement>('[data-stage-canvas]');
      if (overlay && overlay.width > 0 && overlay.height > 0) ctx.drawImage(overlay, 0, 0, canvas.width, canvas.height);
    };
    frame = requestAnimationFrame(paint);
    return () => cancelAnimationFrame(frame);
  }, []);
  return (
    <div className="export-preview" style={{ height: size.shown }}>
      <canvas ref={ref} width={size.width} height={size.height} style={{ height: size.shown }} aria-label="Export preview" />
    </div>
  );
}
