import { useCallback, useState } from 'react';
import { readPref, writePref } from '../store/storage';

export function readToggle(key: string, fallback: boolean): boolean {
  const v = readPref(key);
  return v === '1' ? true : v === '0' ? false : fallback;
}

export function usePersistentToggle(key: string | null, fallback: boolean): [boolean, () => void] {
  const [value, setValue] = useState(() => (key ? readToggle(key, fallback) : fallback));
  const toggle = useCallback(() => {
    setValue((v) => {
      if (key) writePref(key, v ? '0' : '1');
      return !v;
    });
  }, [key]);
  return [value, toggle];
}
