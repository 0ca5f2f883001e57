// The picker's own state: kept while the page lives, also while the panel
// is closed; the view and the show-unavailable choice in local storage.
import { create } from 'zustand';
import { readPref, writePref } from '../app/store/storage';
import type { Profile } from '../app/store/projectModel';

export const VIEW_MODE_PREF = 'gauges.viewMode';
export const SHOW_UNAVAILABLE_PREF = 'gauges.showUnavailable';

export type ViewMode = 'gallery' | 'list';

export interface PickerNotice {
  message: string;
  hint?: string;
  detail?: string;
}

export interface PickerState {
  search: string;
  viewMode: ViewMode;
  showUnavailable: boolean | null;
  notice: PickerNotice | null;
  note: string | null;
  importedLayout: Profile | null;
}

export const readViewMode = (): ViewMode => (readPref(VIEW_MODE_PREF) === 'list' ? 'list' : 'gallery');

export function readShowUnavailable(): boolean | null {
  const v = readPref(SHOW_UNAVAILABLE_PREF);
  return v === '1' ? true : v === '0' ? false : null;
}

export const usePicker = create<PickerState>()(() => ({
  search: '',
  viewMode: readViewMode(),
  showUnavailable: readShowUnavailable(),
  notice: null,
  note: null,
  importedLayout: null,
}));

export function setViewMode(viewMode: ViewMode): void {
  writePref(VIEW_MODE_PREF, viewMode);
  usePicker.setState({ viewMode });
}

export function setShowUnavailable(show: boolean): void {
  writePref(SHOW_UNAVAILABLE_PREF, show ? '1' : '0');
  usePicker.setState({ showUnavailable: show });
}
