// The basemap styles a map or route gauge can name.
import { mapCartoKey } from './cartoKey';

export const TILE_SIZE = 256;

export type BasemapStyle = 'none' | 'osm' | 'osmDark' | 'osmLight' | 'cartoDark' | 'cartoLight' | 'satellite';

export interface Basemap {
  provider: string;
  maxZoom: number;
  attribution: string;
}

const OSM = '© OpenStreetMap';
const CARTO = '© OpenStreetMap · © CARTO';

export const BASEMAPS: Readonly<Record<Exclude<BasemapStyle, 'none'>, Basemap & { background: string }>> = {
  osm: { provider: 'osm', maxZoom: 19, attribution: OSM, background: '#f2efe9' },
  osmDark: { provider: 'osm-dark', maxZoom: 19, attribution: OSM, background: '#16181c' },
  osmLight: { provider: 'osm-light', maxZoom: 19, attribution: OSM, background: '#ececec' },
  cartoDark: { provider: 'carto-dark', maxZoom: 20, attribution: CARTO, background: '#0e0e0e' },
  cartoLight: { provider: 'carto-light', maxZoom: 20, attribution: CARTO, background: '#f2f2f2' },
  satellite: { provider: 'satellite', maxZoom: 16, attribution: '', background: '#1d2420' },
};

const DEFAULT_BACKGROUND = '#f2efe9';

const isListed = (style: string): style is keyof typeof BASEMAPS => Object.prototype.hasOwnProperty.call(BASEMAPS, style);

// Without a CARTO key the CARTO styles are drawn from their free OSM look-alikes.
export function effectiveBasemap(style: string): string {
  if (!mapCartoKey()) {
    if (style === 'cartoDark') return 'osmDark';
    if (style === 'cartoLight') return 'osmLight';
  }
  return style;
}

export function basemapFor(style: string): Basemap | null {
  const effective = effectiveBasemap(style);
  if (!isListed(effective)) return null;
  const { provider, maxZoom, attribution } = BASEMAPS[effective];
  return { provider, maxZoom, attribution };
}

export function basemapBackground(style: string): string {
  const effective = effectiveBasemap(style);
  return isListed(effective) ? BASEMAPS[effective].background : DEFAULT_BACKGROUND;
}
