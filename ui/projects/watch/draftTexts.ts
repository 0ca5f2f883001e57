// Words the drafts section and the toast use.

export const ACTIVITY_VERBS: Readonly<Record<string, string>> = { cyclist: 'ride', runner: 'run', walker: 'walk', carMoto: 'drive' };

export function activityVerb(activity: string | undefined): string {
  return activity && Object.hasOwn(ACTIVITY_VERBS, activity) ? ACTIVITY_VERBS[activity] : 'activity';
}

// A clock ahead of the recording (positive hours) was corrected by taking
// hours off, so the note shows the correction's sign.
export function clockShiftNote(tzHours: number | undefined): string {
  if (!tzHours) return '';
  return ` · clock ${tzHours > 0 ? '\u2212' : '+'}${Math.abs(tzHours)} h`;
}
