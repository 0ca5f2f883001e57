// Desktop or browser: the desktop shell injects its handle before any script
// runs, so the choice is made once for modules that pick a path at load time.
import { hasNativeBridge } from './bridge/core';

export function isDesktop(): boolean {
  return hasNativeBridge();
}

export const isWeb: boolean = typeof window !== 'undefined' && !hasNativeBridge();
