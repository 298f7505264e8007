import { describe, expect, it } from 'vitest';
import { DEMO_CATALOGUE, searchDemoCatalogue, slugOf } from './demoCatalogue';
import { mergeHits } from './mergeHits';
import type { ModHit } from './types';

const hit = (projectId: string, title = projectId): ModHit => ({ ...DEMO_CATALOGUE[0], projectId, title });

describe('mergeHits', () => {
  it('keeps each project once, at its first place, with its latest data', () => {
    const merged = mergeHits([hit('a'), hit('b', 'old b')], [hit('c'), hit('b', 'new b'), hit('c', 'new c')]);
    expect(merged.map((entry) => [entry.projectId, entry.title])).toEqual([
      ['a', 'a'],
      ['b', 'new b'],
      ['c', 'new c'],
    ]);
  });
});

describe('demo catalogue', () => {
  it('has 24 entries with slugs, counts and the fixed description', () => {
    expect(DEMO_CATALOGUE).toHaveLength(24);
    expect(DEMO_CATALOGUE[3]).toMatchObject({
      projectId: 'demo-3',
      downloads: 12_400_000 - 3 * 380_000,
      follows: 48_000 - 3 * 1_500,
      iconUrl: null,
    });
    expect(slugOf("Xaero's Minimap")).toBe('xaero-s-minimap');
  });

  it('pages and filters by title regardless of case', () => {
    expect(searchDemoCatalogue(null, 12, 12)).toMatchObject({ total: 24 });
    expect(searchDemoCatalogue(null, 12, 12).hits[0].projectId).toBe('demo-12');
    const found = searchDemoCatalogue('API', 0, 12);
    expect(found.hits.map((entry) => entry.title)).toEqual(['Fabric API', 'Cloth Config API', 'Architectury API']);
    expect(found.total).toBe(3);
    expect(searchDemoCatalogue('sodium', 0, 12).total).toBe(1);
  });
});
