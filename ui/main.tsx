import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { useAppStore } from './app/store';
import { convertFileSrc, convertMediaSrc, invoke, listen, onCloseRequested } from './app/bridge/core';

// Under WebDriver the end-to-end tests reach the bridge through this handle.
if (navigator.webdriver) {
  Object.assign(window, { __tessaloomAutomation: { invoke, listen, convertFileSrc, convertMediaSrc, onCloseRequested, store: useAppStore } });
}

createRoot(document.getElementById('root')!).render(<App />);
