import { create } from 'zustand';
import { isWeb } from '../platform';

export type SettingsSection = 'projects' | 'connections';

interface SettingsDialogState {
  open: boolean;
  section: SettingsSection;
  setOpen(open: boolean, section?: SettingsSection): void;
}

export const useSettingsDialog = create<SettingsDialogState>()((set) => ({
  open: false,
  section: isWeb ? 'connections' : 'projects',
  setOpen: (open, section) => set((s) => ({ open, section: isWeb ? 'connections' : (section ?? s.section) })),
}));
