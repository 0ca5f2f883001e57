import './theme/fonts';
import './theme/theme.css';
import './theme/controls.css';
import './frame/frame.css';
import '../editor/editor.css';
import { StrictMode } from 'react';
import { AppShell } from './frame/AppShell';
import { WebRoot } from '../projects/web/WebRoot';
import { isWeb } from './platform';
import { useAppStore } from './store';
import { hasSession } from '../services/session';
import { provideServices } from '../services/provide';

// The desktop counts as signed in exactly when a session token is stored; the
// service refuses a stale one on first use. The browser editor's site owns
// sign-in, so its page is always past it.
useAppStore.getState().setSignedIn(isWeb || hasSession());
provideServices();

export function App() {
  return (
    <StrictMode>
      <div className="app-root" data-platform={isWeb ? 'web' : 'desktop'}>
        {isWeb ? <WebRoot /> : <AppShell />}
      </div>
    </StrictMode>
  );
}
