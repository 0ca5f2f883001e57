// Hands the editor and settings the account subsystem's implementations.
import {
  onStravaReset, provideAccountServices, refreshStravaStatus, resetStrava, useStrava,
} from '../app/account/accountServices';
import { useAppStore } from '../app/store';
import { type StravaWatchSource, provideStravaWatchSource } from '../projects/watch/stravaWatch';
import { startAnalytics, trackEvent } from './analytics';
import { followSavedProjects } from './publish/publishedListings';
import {
  clearStravaTrackCache, fetchStravaTrack, getStravaStatus, listActivities, listSaved, removeSaved, saveActivity, setNotLinkedHandler,
  unlinkStrava,
} from './strava/stravaApi';
import { cancelStravaConnect, connectStrava } from './strava/stravaConnect';
import { openStravaPicker } from './strava/dialogs/openStravaPicker';
import { StravaActivityPicker } from './strava/picker/StravaActivityPicker';
import { bestOverlap } from './strava/stravaTrack';

export function provideServices(): void {
  provideAccountServices({
    trackEvent,
    refreshStravaStatus: getStravaStatus,
    async disconnectStrava() {
      await unlinkStrava();
      clearStravaTrackCache();
      await refreshStravaStatus();
    },
    listSaved,
    removeSaved,
    async saveActivity(id) {
      try {
        await saveActivity(id);
        return true;
      } catch {
        return false;
      }
    },
    fetchStravaTrack,
    openStravaPicker,
    connectStrava,
    cancelStravaConnect,
    StravaPicker: StravaActivityPicker,
  });
  provideStravaWatchSource({ listActivities, bestOverlap } as StravaWatchSource);
  setNotLinkedHandler(() => void refreshStravaStatus());
  onStravaReset(clearStravaTrackCache);
  onStravaReset(cancelStravaConnect);

  let email = useAppStore.getState().email;
  const follow = () => {
    const s = useAppStore.getState();
    if (s.email !== email) {
      email = s.email;
      resetStrava();
    }
    const strava = useStrava.getState();
    // A failed status stays failed until the account changes, so a missing
    // service is asked once, not on every store change.
    if (s.signedIn && !strava.status && !strava.loading && !strava.error) void refreshStravaStatus();
  };
  useAppStore.subscribe(follow);
  follow();
  followSavedProjects();
  startAnalytics();
}
