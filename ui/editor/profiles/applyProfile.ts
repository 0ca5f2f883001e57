// Applying a layout: one undo step replacing the gauges with a fitted copy,
// then its baseline and the usage event.
import { accountServices } from '../../app/account/accountServices';
import { useAppStore } from '../../app/store';
import type { Profile } from '../../app/store/projectModel';
import { gaugesSnapshot, profileBaselines } from './baselines';

export type ApplyVia = 'panel' | 'empty_state' | 'import' | 'suggested';

export function applyProfileFrom(profile: Profile, via: ApplyVia = 'panel'): void {
  const store = useAppStore.getState();
  store.applyProfile(profile);
  profileBaselines.set(profile.id, gaugesSnapshot(useAppStore.getState().gauges));
  accountServices.trackEvent('profile_applied', { profile: profile.builtin === true ? profile.id : 'custom', via });
}
