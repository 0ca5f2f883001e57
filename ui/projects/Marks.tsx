// The application's mark and the Strava mark, drawn inline so they need no
// image files.
export function AppMark({ size = 22 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true" className="app-mark">
      <path d="M4 16a8 8 0 1 1 16 0" fill="none" stroke="var(--accent)" strokeWidth="2.6" strokeLinecap="round" />
      <path d="M12 16l4.5-5" stroke="var(--ink)" strokeWidth="2.2" strokeLinecap="round" />
      <circle cx="12" cy="16" r="2" fill="var(--ink)" />
    </svg>
  );
}

export const STRAVA_ORANGE = '#FC4C02';

export function StravaMark({ size = 14, color = 'var(--strava)' }: { size?: number; color?: string }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true" className="strava-mark">
      <path d="M10 2 4 14h3.6L10 9.3 12.4 14H16L10 2z" fill={color} />
      <path d="M16 14l-1.8 3.6L12.4 14H9.8l4.4 8 4.4-8H16z" fill={color} opacity="0.65" />
    </svg>
  );
}

// The white glyph on a rounded square of Strava's colour.
export function StravaBadge({ size = 26, radius = 6 }: { size?: number; radius?: number }) {
  return (
    <span className="strava-badge" aria-hidden="true"
      style={{ width: size, height: size, borderRadius: radius, background: STRAVA_ORANGE }}>
      <StravaMark size={Math.round(size * 0.52)} color="#fff" />
    </span>
  );
}
