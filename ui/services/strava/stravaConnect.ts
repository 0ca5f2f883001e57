// Linking Strava: the account service hands out Strava's consent page, the
// user agrees in a browser, and the link shows up in the status we poll.
import { refreshStravaStatus, useStrava } from '../../app/account/accountServices';
import { openUrl } from '../../app/dialogs';
import { isWeb } from '../../app/platform';
import { startStravaConnect } from './stravaApi';

export const STRAVA_CONNECT_POLL_MS = 2_500;
export const STRAVA_CONNECT_TIMEOUT_MS = 300_000;
export const POPUPS_BLOCKED = 'Allow pop-ups for Tessaloom, then try again.';
const UNSUPPORTED_LINK = 'Unsupported external link.';

let timer: ReturnType<typeof setTimeout> | null = null;
let settle: ((linked: boolean) => void) | null = null;

function stopPolling(linked: boolean): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  const done = settle;
  settle = null;
  useStrava.setState({ connecting: false });
  done?.(linked);
}

// The consent page comes from the service; only a web page may be shown, so
// an odd answer can never run script in a tab that shares our origin.
function consentUrl(answer: { url?: unknown }): string {
  const url = typeof answer.url === 'string' ? answer.url : '';
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    throw new Error(UNSUPPORTED_LINK);
  }
  if (parsed.protocol !== 'https:' && parsed.protocol !== 'http:') throw new Error(UNSUPPORTED_LINK);
  return parsed.href;
}

export async function connectStrava(): Promise<boolean> {
  // A browser lets a page open a tab only within the user's click, so the
  // tab is opened before the request and pointed at the page afterwards.
  const tab = isWeb ? window.open('', '_blank') : null;
  if (isWeb && !tab) throw new Error(POPUPS_BLOCKED);
  try {
    const url = consentUrl(await startStravaConnect(isWeb ? 'web' : 'desktop'));
    if (tab) {
      tab.opener = null;
      tab.location.replace(url);
    } else {
      await openUrl(url);
    }
  } catch (error) {
    tab?.close();
    throw error;
  }
  stopPolling(false);
  useStrava.setState({ connecting: true });
  const deadline = Date.now() + STRAVA_CONNECT_TIMEOUT_MS;
  return new Promise<boolean>((resolve) => {
    settle = resolve;
    const poll = async () => {
      timer = null;
      if (!useStrava.getState().connecting) return stopPolling(false);
      const status = await refreshStravaStatus();
      if (settle !== resolve) return;
      if (status?.linked) return stopPolling(true);
      if (Date.now() >= deadline) return stopPolling(false);
      timer = setTimeout(poll, STRAVA_CONNECT_POLL_MS);
    };
    timer = setTimeout(poll, STRAVA_CONNECT_POLL_MS);
  });
}

// Ends a pending connect at once; its caller hears false.
export function cancelStravaConnect(): void {
  stopPolling(false);
}
