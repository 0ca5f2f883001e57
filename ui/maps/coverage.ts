// Which tiles the satellite style fetches: the USGS service covers the
// United States only, so tiles elsewhere are drawn blank without a request.

// (west, south, east, north) in degrees: contiguous US, Alaska, Hawaii, Puerto Rico.
export const USGS_COVERAGE: readonly (readonly [number, number, number, number])[] = [
  [-125, 24, -66.8, 49.5],
  [-180, 51, -129.9, 71.5],
  [-160.5, 18.8, -154.7, 22.3],
  [-67.4, 17.6, -64.5, 18.6],
];

const tileLat = (y: number, n: number) => (Math.atan(Math.sinh(Math.PI * (1 - (2 * y) / n))) * 180) / Math.PI;

export function tileInUsgsCoverage(z: number, x: number, y: number): boolean {
  const n = 2 ** z;
  const west = (x / n) * 360 - 180;
  const east = ((x + 1) / n) * 360 - 180;
  const north = tileLat(y, n);
  const south = tileLat(y + 1, n);
  return USGS_COVERAGE.some(([w, s, e, nb]) => west < e && east > w && south < nb && north > s);
}

// The provider actually fetched for a loader provider, or null for none.
export function tileSource(provider: string, z: number, x: number, y: number): string | null {
  if (provider === 'osm' || provider === 'osm-dark' || provider === 'osm-light') return 'osm';
  if (provider === 'satellite') return tileInUsgsCoverage(z, x, y) ? 'usgs-imagery' : null;
  return provider;
}
