import './theme/fonts';
import './theme/theme.css';
import './theme/controls.css';
import './frame/frame.css';
import '../editor/editor.css';
import { StrictMode } from 'react';
import { SIGN_IN_SEAM_SIGNED_IN } from './account/accountServices';
import { AppShell } from './frame/AppShell';
import { WebRoot } from '../projects/web/WebRoot';
import { isWeb } from './platform';
import { useAppStore } from './store';

// Until sign-in exists the user counts as signed in; without it every
// shortcut would stay off.
if (SIGN_IN_SEAM_SIGNED_IN) useAppStore.getState().setSignedIn(true);

export function App() {
  return (
    <StrictMode>
      <div className="app-root" data-platform={isWeb ? 'web' : 'desktop'}>
        {isWeb ? <WebRoot /> : <AppShell />}
      </div>
    </StrictMode>
  );
}
