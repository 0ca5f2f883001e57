// Looks for the Strava activity recorded at the same time as a clip the user
// just added and puts it in `useStrava`'s `match`. One lookup per added clip;
// a clip that arrives with an opened project or draft is not asked about.
import { useEffect, useRef, useState } from 'react';
import { type MatchedActivity, stravaReady, useStrava, useStravaPrefs } from '../../../app/account/accountServices';
import { useAppStore } from '../../../app/store';
import { useVideoSpan } from '../../../editor/data/useVideoSpan';
import { clipRange } from '../picker/pickerFilters';
import { listActivities } from '../stravaApi';
import { stravaPath } from '../stravaLinks';
import { bestOverlap } from '../stravaTrack';

const PER_PAGE = 100;

const clearMatch = () => {
  if (useStrava.getState().match) useStrava.setState({ match: null });
};

export function useStravaVideoMatch(): void {
  // A new object for every added clip, so adding the same file again asks again.
  const [added, setAdded] = useState<{ path: string } | null>(null);
  const asked = useRef<{ path: string } | null>(null);
  useEffect(() => useAppStore.subscribe((s, prev) => {
    const path = s.project.videoPath;
    if (path === prev.project.videoPath) return;
    clearMatch();
    setAdded(path && s.projectGen === prev.projectGen ? { path } : null);
  }), []);

  const suggest = useStravaPrefs((s) => s.suggest);
  const status = useStrava((s) => s.status);
  const importing = useAppStore((s) => s.importing);
  const span = useVideoSpan();
  const start = span?.start;
  const dur = span?.dur ?? 0;
  const utc = span?.utc;

  useEffect(() => {
    if (!suggest) clearMatch();
  }, [suggest]);

  useEffect(() => {
    // The clip's own GPS import may still improve its clock; wait for it.
    if (!added || asked.current === added || !suggest || !stravaReady() || importing || start === undefined || !(dur > 0)) return;
    asked.current = added;
    const clip = { start, dur, utc };
    const email = useAppStore.getState().email;
    const stillWanted = () => {
      const s = useAppStore.getState();
      return s.project.videoPath === added.path && s.email === email && useStravaPrefs.getState().suggest && stravaReady();
    };
    listActivities({ ...clipRange(clip), perPage: PER_PAGE }).then(
      (activities) => {
        if (!stillWanted()) return;
        const present = new Set(useAppStore.getState().sources.map((x) => x.filePath));
        const best = bestOverlap(clip, activities.filter((a) => a.id !== undefined && !present.has(stravaPath(a.id))));
        if (best) useStrava.setState({ match: best as MatchedActivity });
      },
      // An offer that could not be looked up is simply not made.
      () => undefined,
    );
  }, [added, suggest, status, importing, start, dur, utc]);
}
