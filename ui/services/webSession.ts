// The browser editor's session belongs to the site that serves the editor: it
// hands the page this object as `window.__TESSALOOM_WEB_SESSION__`. The key is
// the site's sign-in generation and the user's id joined by a colon, or null
// while nobody is signed in.
export interface WebSession {
  key(): string | null;
  markSignedOut(): void;
  markSigningOut(): void;
}

declare global {
  interface Window {
    __TESSALOOM_WEB_SESSION__?: WebSession;
  }
}

export function webSession(): WebSession | null {
  return (typeof window !== 'undefined' && window.__TESSALOOM_WEB_SESSION__) || null;
}
