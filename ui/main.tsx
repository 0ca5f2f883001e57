import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { convertFileSrc, invoke, listen, onCloseRequested } from './app/bridge/core';
import { useAppStore } from './app/store';
import * as gauges from './gauges';
import * as render from './gauges/render';

// Under WebDriver the end-to-end tests and benchmarks reach the bridge, the
// store, the gauge model and the renderer through this handle.
if (navigator.webdriver) {
  Object.assign(window, { __tessaloomAutomation: { invoke, listen, convertFileSrc, onCloseRequested, store: useAppStore, gauges, render } });
}

createRoot(document.getElementById('root')!).render(<App />);
