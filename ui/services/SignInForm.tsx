// Shown instead of the whole desktop application while nobody is signed in.
import { useEffect, useState, type FormEvent } from 'react';
import { openUrl } from '../app/dialogs';
import { useAppStore } from '../app/store';
import { isCustomApiBase, signupUrl, siteUrl, usesLocalAccountService } from './apiBase';
import {
  cancelBrowserSignIn, requestPasswordReset, setApiBase, signInWithBrowser, signInWithEmail,
} from './signIn';
import './signIn.css';

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

function Spinner() {
  return <span className="signin-spinner" aria-hidden="true" />;
}

export function GoogleMark() {
  return (
    <svg width="16" height="16" viewBox="0 0 48 48" aria-hidden="true">
      <path fill="#FFC107" d="M43.6 20.5H42V20H24v8h11.3C33.7 32.7 29.2 36 24 36c-6.6 0-12-5.4-12-12s5.4-12 12-12c3.1 0 5.8 1.2 7.9 3l5.7-5.7C34 6.1 29.3 4 24 4 12.9 4 4 12.9 4 24s8.9 20 20 20 20-8.9 20-20c0-1.3-.1-2.4-.4-3.5z" />
      <path fill="#FF3D00" d="M6.3 14.7l6.6 4.8C14.7 15.1 19 12 24 12c3.1 0 5.8 1.2 7.9 3l5.7-5.7C34 6.1 29.3 4 24 4 16.3 4 9.7 8.3 6.3 14.7z" />
      <path fill="#4CAF50" d="M24 44c5.2 0 9.9-2 13.4-5.2l-6.2-5.2C29.2 35.1 26.7 36 24 36c-5.2 0-9.6-3.3-11.3-8l-6.5 5C9.5 39.6 16.2 44 24 44z" />
      <path fill="#1976D2" d="M43.6 20.5H42V20H24v8h11.3c-.8 2.2-2.2 4.2-4.1 5.6l6.2 5.2C37 39.2 44 34 44 24c0-1.3-.1-2.4-.4-3.5z" />
    </svg>
  );
}

export function SignInForm() {
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [showPassword, setShowPassword] = useState(false);
  const [signingIn, setSigningIn] = useState(false);
  const [sendingReset, setSendingReset] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [browserPending, setBrowserPending] = useState(false);
  const [customServer, setCustomServer] = useState(() => isCustomApiBase());
  const notice = useAppStore((s) => s.authNotice);
  const setAuthNotice = useAppStore((s) => s.setAuthNotice);
  const local = usesLocalAccountService();

  useEffect(() => () => cancelBrowserSignIn(), []);

  const busy = signingIn || sendingReset;
  const address = email.trim().toLowerCase();

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (busy || !email || !password) return;
    cancelBrowserSignIn();
    setError(null);
    setSigningIn(true);
    try {
      await signInWithEmail(address, password);
    } catch (failure) {
      setError(messageOf(failure));
      setSigningIn(false);
    }
  };

  const forgot = async () => {
    if (busy || !email) return;
    setError(null);
    setSendingReset(true);
    try {
      await requestPasswordReset(address);
      setAuthNotice('Check your email for a password reset link.');
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setSendingReset(false);
    }
  };

  const browser = async () => {
    setError(null);
    setBrowserPending(true);
    try {
      await signInWithBrowser();
    } catch (failure) {
      const message = messageOf(failure);
      if (message !== 'cancelled') setError(message);
    } finally {
      setBrowserPending(false);
    }
  };

  return (
    <div className="signin-screen">
      <div className="signin-card">
        <div className="signin-brand">
          <svg className="signin-mark" width="28" height="28" viewBox="0 0 32 32" aria-hidden="true">
            <circle cx="16" cy="16" r="13" fill="none" stroke="var(--accent)" strokeWidth="3" strokeDasharray="60 22" />
            <path d="M16 16 L24 9" stroke="var(--ink)" strokeWidth="3" strokeLinecap="round" />
          </svg>
          <span className="signin-name">Tessaloom</span>
        </div>
        <h1 className="signin-heading">Welcome to Tessaloom</h1>
        <p className="signin-sub">Sign in to pick up where you left off.</p>
        {local ? (
          <p className="signin-local" role="note">
            No online account service is configured: this machine keeps a local account. The first sign-in with an
            address creates it.
          </p>
        ) : null}
        <div className="signin-switch">
          <span className="signin-switch-half is-current">Sign in</span>
          <button type="button" className="signin-switch-half" title={`Create an account on ${siteUrl()}`}
            onClick={() => void openUrl(signupUrl()).catch((failure) => setError(messageOf(failure)))}>
            Create account
          </button>
        </div>
        {notice ? <p className="signin-notice" role="status">{notice}</p> : null}
        <form className="signin-form" onSubmit={(e) => void submit(e)}>
          <label className="signin-field">
            <span>Email</span>
            <input className="tl-input" type="email" placeholder="you@example.com" autoComplete="email" autoFocus required
              value={email} onChange={(e) => setEmail(e.target.value)} />
          </label>
          <label className="signin-field">
            <span>Password</span>
            <span className="signin-password">
              <input className="tl-input" type={showPassword ? 'text' : 'password'} aria-label="Password"
                placeholder="Your password" autoComplete="current-password" required
                value={password} onChange={(e) => setPassword(e.target.value)} />
              <button type="button" className="tl-btn signin-show" onClick={() => setShowPassword((v) => !v)}>
                {showPassword ? 'Hide password' : 'Show password'}
              </button>
            </span>
          </label>
          <button type="submit" className="tl-btn is-primary signin-submit" disabled={busy || !email || !password}>
            {signingIn ? <Spinner /> : null}Sign in
          </button>
        </form>
        {error ? <p className="signin-error" role="alert">{error}</p> : null}
        <button type="button" className="signin-link" disabled={signingIn || !email}
          title={email ? undefined : 'Enter your email first'} onClick={() => void forgot()}>
          {sendingReset ? (<><Spinner />Sending reset link…</>) : 'Forgot password?'}
        </button>
        <div className="signin-divider"><span>OR</span></div>
        {browserPending ? (
          <div className="signin-pending">
            <Spinner />
            <span>Finish signing in in your browser…</span>
            <button type="button" className="tl-btn" onClick={() => cancelBrowserSignIn()}>Cancel</button>
          </div>
        ) : (
          <button type="button" className="tl-btn signin-google" disabled={signingIn} onClick={() => void browser()}>
            <GoogleMark />Continue with Google
          </button>
        )}
        {customServer ? (
          <button type="button" className="signin-link" onClick={() => {
            void setApiBase('').then(() => {
              setCustomServer(false);
              setError(null);
            }, (failure: unknown) => setError(messageOf(failure)));
          }}>
            Using a custom server — reset to default server
          </button>
        ) : null}
      </div>
    </div>
  );
}
