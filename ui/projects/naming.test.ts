import { describe, expect, it } from 'vitest';
import { newProjectPathIn, projectDisplayName, sanitizeProjectName, summaryDisplayName, thumbnailPathIn } from './naming';

describe('sanitizeProjectName', () => {
  it.each([
    ['Ride / to : the ? top', 'Ride to the top'],
    ['  a\tb\u0001c  ', 'a b c'],
    ['...hidden.. .', 'hidden'],
    ['<>:"/\\|?*', 'Untitled project'],
    ['', 'Untitled project'],
    ['Ride 2', 'Ride 2'],
  ])('%j → %j', (name, expected) => expect(sanitizeProjectName(name)).toBe(expected));

  it('cuts at 80 whole characters and never splits a pictograph', () => {
    const name = 'a'.repeat(79) + '🚴🚴';
    const cut = sanitizeProjectName(name);
    expect(Array.from(cut)).toHaveLength(80);
    expect(cut.endsWith('🚴')).toBe(true);
    expect(() => encodeURIComponent(cut)).not.toThrow();
    expect(sanitizeProjectName('b'.repeat(79) + ' c')).toBe('b'.repeat(79));
  });
});

describe('display names', () => {
  it.each([
    ['Ride', '/p/x/x.overlay.json', '/p', 'Ride'],
    ['Untitled project', '/p/Morning loop/Untitled project.overlay.json', '/p', 'Morning loop'],
    ['', '/p/Loose.OVERLAY.JSON', '/p', 'Loose'],
    ['', '/elsewhere/dir/Mine.overlay.json', '/p', 'Mine'],
    ['', '/elsewhere/Mine/Mine.overlay.json', null, 'Mine'],
    ['', null, '/p', 'Untitled project'],
  ])('%j at %j', (name, path, dir, expected) => expect(projectDisplayName(name, path, dir)).toBe(expected));

  it('a summary takes its folder name, or a loose file its stem', () => {
    expect(summaryDisplayName('Untitled project', '/p/Hill/Untitled project.overlay.json', '/p/Hill')).toBe('Hill');
    expect(summaryDisplayName('', '/p/Lap.Overlay.Json', null)).toBe('Lap');
  });
});

describe('project paths', () => {
  it('a new project gets a folder of its own, numbered when taken', async () => {
    const taken = new Set(['/p/Untitled project', '/p/Untitled project 2']);
    const exists = async (p: string) => taken.has(p);
    expect(await newProjectPathIn('/p', '', exists)).toBe('/p/Untitled project 3/Untitled project 3.overlay.json');
    expect(await newProjectPathIn('/p/', 'A/B: C?', exists)).toBe('/p/A B C/A B C.overlay.json');
  });

  it.each([
    ['/p/Ride/Ride.overlay.json', '/p', '/p/Ride/thumbnail.jpg'],
    ['/p//Ride\\Ride.overlay.json', '/p/', '/p/Ride/thumbnail.jpg'],
    ['/p/Ride.overlay.json', '/p', null],
    ['/q/Ride/Ride.overlay.json', '/p', null],
    ['/p/a/b/Ride.overlay.json', '/p', null],
    ['/p/Ride/Ride.overlay.json', null, null],
  ])('thumbnail of %j in %j', (path, dir, expected) => expect(thumbnailPathIn(path, dir)).toBe(expected));
});
