import { X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { BROWSER_FILE_NOTICE } from '../browser/browserFiles';

// Notices about files the browser editor could not keep.
export function FileNoticeStrip() {
  const [notice, setNotice] = useState<string | null>(null);
  useEffect(() => {
    const onNotice = (e: Event) => {
      const detail = (e as CustomEvent).detail;
      if (typeof detail === 'string') setNotice(detail);
    };
    window.addEventListener(BROWSER_FILE_NOTICE, onNotice);
    return () => window.removeEventListener(BROWSER_FILE_NOTICE, onNotice);
  }, []);
  if (!notice) return null;
  return (
    <div className="file-notice" role="status">
      <span>{notice}</span>
      <button type="button" className="tl-icon-btn" aria-label="Dismiss file notice" onClick={() => setNotice(null)}>
        <X size={12} aria-hidden="true" />
      </button>
    </div>
  );
}
