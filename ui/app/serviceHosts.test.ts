import { afterEach, describe, expect, it } from 'vitest';
import { DEFAULT_SERVICE_HOSTS, checkedServiceUrl, readServiceHosts, resetServiceHostsForTests, serviceHosts } from './serviceHosts';
import { browserTileUrl } from '../maps/tileUrls';

afterEach(() => {
  resetServiceHostsForTests();
  delete (globalThis as { window?: unknown }).window;
});

describe('service hosts', () => {
  it('accepts https anywhere and plain http on loopback only', () => {
    const cases: [unknown, string | null][] = [
      ['https://tiles.example.org/', 'https://tiles.example.org'],
      ['http://127.0.0.1:8080//', 'http://127.0.0.1:8080'],
      ['http://localhost:1', 'http://localhost:1'],
      ['http://[::1]:2', 'http://[::1]:2'],
      ['http://example.org', null],
      ['http://127.0.0.2', null],
      ['ftp://127.0.0.1', null],
      ['javascript:alert(1)', null],
      ['https://u:p@example.org', null],
      ['https://example.org/?x=1', null],
      [42, null],
    ];
    for (const [value, expected] of cases) expect(checkedServiceUrl(value), String(value)).toBe(expected);
  });

  it('keeps the default for a refused or missing value', () => {
    const hosts = readServiceHosts({ osmTiles: 'http://evil.example', nominatim: 'http://127.0.0.1:9' });
    expect(hosts.osmTiles).toBe(DEFAULT_SERVICE_HOSTS.osmTiles);
    expect(hosts.nominatim).toBe('http://127.0.0.1:9');
    expect(hosts.cartoTiles).toBe(DEFAULT_SERVICE_HOSTS.cartoTiles);
  });

  it('builds browser tile URLs on the configured hosts', () => {
    (globalThis as { window?: unknown }).window = { __TESSALOOM_SERVICES__: { osmTiles: 'http://127.0.0.1:5', cartoTiles: 'https://c.example', usgsTiles: 'https://u.example' } };
    expect(serviceHosts().osmTiles).toBe('http://127.0.0.1:5');
    expect(browserTileUrl('osm', 3, 4, 2, null)).toBe('http://127.0.0.1:5/3/4/2.png');
    expect(browserTileUrl('carto-dark', 3, 4, 2, 'a b/c')).toBe('https://c.example/dark_all/3/4/2.png?key=a%20b%2Fc');
    expect(browserTileUrl('usgs-imagery', 5, 9, 12, 'k')).toBe('https://u.example/arcgis/rest/services/USGSImageryOnly/MapServer/tile/5/12/9');
  });
});
