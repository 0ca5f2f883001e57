// While an export finishes after the session ended, the editor stays and
// says what comes next.
import { isDesktop } from '../app/platform';
import { useAppStore } from '../app/store';
import './signIn.css';

export function SessionEndedStrip() {
  const signedIn = useAppStore((s) => s.signedIn);
  const notice = useAppStore((s) => s.authNotice);
  if (!isDesktop() || signedIn) return null;
  return (
    <div className="session-ended-strip" role="status">
      {notice ?? 'Signed out'} — the sign-in screen opens when the export finishes.
    </div>
  );
}
