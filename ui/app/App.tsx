import './theme/fonts';
import './theme/theme.css';
import './theme/controls.css';
import { isWeb } from './platform';

export function App() {
  return (
    <main className="app-root" data-platform={isWeb ? 'web' : 'desktop'}>
      <header className="app-topbar">
        <h1 className="app-title">Tessaloom</h1>
      </header>
    </main>
  );
}
