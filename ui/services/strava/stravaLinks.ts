// Where a Strava activity lives: as a project source and on Strava's site.
export const STRAVA_PREFIX = 'strava:';
export const STRAVA_SITE = 'https://www.strava.com';

export const stravaPath = (id: string | number) => STRAVA_PREFIX + id;
export const stravaIdOf = (path: string) => (path.startsWith(STRAVA_PREFIX) ? path.slice(STRAVA_PREFIX.length) : null);
export const activityUrl = (id: string | number) => `${STRAVA_SITE}/activities/${encodeURIComponent(String(id))}`;
