// The CARTO basemap key: enter, check, store, remove.
import { useState } from 'react';
import { verifyCartoKey } from '../commands';
import { openUrl } from '../dialogs';
import { FormRow } from '../controls';
import { useAppStore } from '../store';

export const CARTO_KEY_PAGE = 'https://carto.com/basemaps/apikey';

export type CheckState = 'idle' | 'checking' | 'invalid' | 'error';

export function CartoKeyField({ fallback, verify = verifyCartoKey }: { fallback: string; verify?: (key: string) => Promise<boolean> }) {
  const stored = useAppStore((s) => s.cartoKey);
  const [text, setText] = useState(stored);
  const [check, setCheck] = useState<CheckState>('idle');
  const active = stored !== '' && text === stored;
  const run = async () => {
    const trimmed = text.trim();
    setText(trimmed);
    setCheck('checking');
    try {
      if (await verify(trimmed)) {
        useAppStore.getState().setCartoKey(trimmed);
        setCheck('idle');
      } else setCheck('invalid');
    } catch {
      setCheck('error');
    }
  };
  return (
    <div className="carto-key">
      <FormRow label="CARTO key">
        <input type="text" className="tl-input" placeholder="paste API key" value={text} aria-label="CARTO key"
          onChange={(e) => {
            setText(e.target.value);
            setCheck('idle');
          }} />
        {active ? (
          <button type="button" className="tl-btn" onClick={() => {
            useAppStore.getState().setCartoKey('');
            setText('');
          }}>Remove</button>
        ) : (
          <button type="button" className="tl-btn" disabled={text.trim() === '' || check === 'checking'} onClick={() => void run()}>
            {check === 'checking' ? 'Checking…' : 'Verify'}
          </button>
        )}
      </FormRow>
      {active ? <p className="note">Key active — CARTO tiles in use.</p> : null}
      {!active && check === 'invalid' ? (
        <p className="note is-warn">CARTO didn't accept that key (it still serves the watermark tile). Check for typos, or wait a minute if it was just issued.</p>
      ) : null}
      {!active && check === 'error' ? <p className="note is-warn">Couldn't reach CARTO — check your connection and try again.</p> : null}
      {!active && (check === 'idle' || check === 'checking') ? (
        <p className="note">
          No key — rendering the free {fallback} instead.{' '}
          <button type="button" className="link-btn" onClick={() => void openUrl(CARTO_KEY_PAGE).catch(() => undefined)}>Get a free key</button>
        </p>
      ) : null}
    </div>
  );
}
