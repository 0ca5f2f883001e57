// The fixed look and timing of the season recap video.
export const RECAP_FPS = 30;
export const RECAP_DURATION = 25;
export const RECAP_FRAMES = Math.round(RECAP_DURATION * RECAP_FPS);
export const RECAP_FADE_SEC = 0.4;
export const RECAP_ACCENT = '#f2660f';
export const RECAP_ACCENT_SOFT = 'rgba(242,102,15,0.55)';
export const RECAP_TEXT = '#e8eaed';
export const RECAP_DIM = '#9da2ab';
export const RECAP_BG_TOP = '#1c130c';
export const RECAP_BG_BOTTOM = '#0b0c0e';
export const RECAP_VIDEO_BACKGROUND = '#0b0c0e';
export const RECAP_FONT = '"Inter Variable", system-ui, sans-serif';
export const RECAP_FONT_FAMILY = 'Inter Variable';
export const MONTH_INITIALS = ['J', 'F', 'M', 'A', 'M', 'J', 'J', 'A', 'S', 'O', 'N', 'D'] as const;
export const RECAP_ROUTE_POINTS = 200;
export const RECAP_MOVING_SPEED = 0.5;
export const RECAP_MIN_FASTEST_SEC = 600;
export const RECAP_BATCH = 8;
export const RECAP_WORKERS = 4;

export type RecapSceneName = 'title' | 'numbers' | 'months' | 'routes' | 'best';
export const RECAP_SCENES: readonly { name: RecapSceneName; start: number; end: number }[] = [
  { name: 'title', start: 0, end: 3 },
  { name: 'numbers', start: 3, end: 10 },
  { name: 'months', start: 10, end: 15 },
  { name: 'routes', start: 15, end: 21 },
  { name: 'best', start: 21, end: 25 },
];

export type RecapSizeName = 'portrait' | 'landscape';
export const RECAP_SIZES: Readonly<Record<RecapSizeName, { width: number; height: number; label: string }>> = {
  portrait: { width: 1080, height: 1920, label: 'Stories/Reels' },
  landscape: { width: 1920, height: 1080, label: 'YouTube' },
};
