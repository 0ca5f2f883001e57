import { createRoot } from 'react-dom/client';
import { convertFileSrc, convertMediaSrc, invoke, listen, onCloseRequested } from './app/bridge/core';
import { loadSecrets, secretWritesSettled } from './app/store/secrets';

// Under WebDriver the end-to-end tests and benchmarks reach the bridge, the
// store, the gauge model and the renderer through this handle.
if (navigator.webdriver) {
  Object.assign(window, { __tessaloomAutomation: { invoke, listen, convertFileSrc, convertMediaSrc, onCloseRequested } });
}

// The store reads the secrets when it is created, so they are loaded first.
async function start(): Promise<void> {
  await loadSecrets();
  const [{ App }, { useAppStore }, gauges, render, projectsHome, watchStore, watchScan, , stage, exportDriver] = await Promise.all([
    import('./app/App'),
    import('./app/store'),
    import('./gauges'),
    import('./gauges/render'),
    import('./projects/projectsHome'),
    import('./projects/watch/watchStore'),
    import('./projects/watch/scanWatchFolder'),
    import('./maps/storeLink'),
    import('./editor/stage/inkBounds'),
    import('./export/driver'),
  ]);
  if (navigator.webdriver) {
    Object.assign((window as unknown as { __tessaloomAutomation: object }).__tessaloomAutomation, { store: useAppStore, gauges, render, stage, exportDriver, projects: projectsHome,
      watch: { ...watchStore, scanWatchFolder: watchScan.scanWatchFolder },
      preview: await import('./gauges/preview'), profiles: await import('./editor/profiles'),
      commands: await import('./app/commands'), resolveLayers: await import('./resolve/layers/signature') });
    Object.assign(window, {
      __tessaloomStore: { useAppStore, secretWritesSettled },
      __tessaloomMaps: { ...(await import('./maps')), ...(await import('./maps/tileLoader')) },
    });
  }
  createRoot(document.getElementById('root')!).render(<App />);
}

void start();
