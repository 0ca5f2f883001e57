// The drop overlay: the shell's drag events in the desktop application, the
// page's own drag events in the browser.
import { useEffect, useRef, useState } from 'react';
import { listen } from '../../app/bridge/core';
import { registerBrowserFile } from '../../app/browser/browserFiles';
import { trapDepth } from '../../app/focus/focusTrap';
import { isDesktop } from '../../app/platform';
import { useAppStore } from '../../app/store';
import { importDroppedFiles } from './importDroppedFiles';

let chain: Promise<unknown> = Promise.resolve();
function enqueue(paths: string[]): void {
  chain = chain.then(() => importDroppedFiles(paths)).catch(() => undefined);
}

const carriesFiles = (e: DragEvent) => !!e.dataTransfer && Array.from(e.dataTransfer.types).includes('Files');

export function useFileDrop(): boolean {
  const [shown, setShown] = useState(false);
  const depth = useRef(0);
  useEffect(() => {
    const desktop = isDesktop();
    // The shell hands over the dropped paths; the page's own drag events
    // only tell when to show the overlay there.
    const offDrop = desktop
      ? listen<{ paths?: unknown }>('file-drop', (event) => {
        depth.current = 0;
        setShown(false);
        const paths = Array.isArray(event.payload?.paths) ? event.payload.paths.filter((p): p is string => typeof p === 'string') : [];
        if (paths.length) enqueue(paths);
      })
      : () => undefined;
    const onEnter = (e: DragEvent) => {
      if (!carriesFiles(e)) return;
      if (!desktop) e.preventDefault();
      depth.current++;
      setShown(true);
    };
    const onOver = (e: DragEvent) => {
      if (carriesFiles(e) && !desktop) e.preventDefault();
    };
    const onLeave = (e: DragEvent) => {
      if (!carriesFiles(e)) return;
      depth.current = Math.max(0, depth.current - 1);
      if (depth.current === 0) setShown(false);
    };
    const onDrop = (e: DragEvent) => {
      if (!carriesFiles(e)) return;
      depth.current = 0;
      setShown(false);
      if (desktop) return;
      e.preventDefault();
      const files = Array.from(e.dataTransfer?.files ?? []);
      const generation = useAppStore.getState().projectGen;
      chain = chain.then(async () => {
        const paths = await Promise.all(files.map((f) => registerBrowserFile(f)));
        if (useAppStore.getState().projectGen !== generation || trapDepth() > 0) return;
        await importDroppedFiles(paths);
      }).catch(() => undefined);
    };
    window.addEventListener('dragenter', onEnter);
    window.addEventListener('dragover', onOver);
    window.addEventListener('dragleave', onLeave);
    window.addEventListener('drop', onDrop);
    return () => {
      offDrop();
      window.removeEventListener('dragenter', onEnter);
      window.removeEventListener('dragover', onOver);
      window.removeEventListener('dragleave', onLeave);
      window.removeEventListener('drop', onDrop);
    };
  }, []);
  return shown;
}

export function FileDropOverlay() {
  const shown = useFileDrop();
  if (!shown) return null;
  return (
    <div className="drop-overlay" aria-hidden="true">
      <div className="drop-card">
        <div className="drop-title">Drop video or activity file</div>
        <div className="drop-kinds">GPX · FIT · VBO · CSV · MP4 · MOV · WebM · M4V</div>
      </div>
    </div>
  );
}
