import type { ModHit, SearchResult } from './types';

const DEMO_TITLES = [
  'Sodium', 'Lithium', 'Iris Shaders', 'Fabric API', 'Mod Menu', 'Just Enough Items',
  "Xaero's Minimap", 'JourneyMap', 'Create', "Farmer's Delight", 'Waystones', 'AppleSkin',
  'Clumps', 'Jade', 'Cloth Config API', 'Architectury API', 'Entity Culling', 'FerriteCore',
  'ImmediatelyFast', 'Continuity', 'Indium', 'Zoomify', 'Krypton', 'Starlight',
];

export function slugOf(title: string): string {
  return title.toLowerCase().replace(/[^a-z0-9]+/g, '-');
}

export const DEMO_CATALOGUE: ModHit[] = DEMO_TITLES.map((title, i) => ({
  projectId: `demo-${i}`,
  slug: slugOf(title),
  title,
  description: 'Демо-описание мода. В полной версии данные приходят из Modrinth API.',
  iconUrl: null,
  downloads: 12_400_000 - 380_000 * i,
  follows: 48_000 - 1_500 * i,
  categories: ['fabric', 'forge', 'neoforge'],
  versions: ['1.21.1', '1.21', '1.16.5'],
}));

/** A page of the demo catalogue; a query keeps the titles that contain it, case aside. */
export function searchDemoCatalogue(query: string | null, offset: number, limit: number): SearchResult {
  const needle = query?.toLowerCase() ?? '';
  const kept = needle === '' ? DEMO_CATALOGUE : DEMO_CATALOGUE.filter((hit) => hit.title.toLowerCase().includes(needle));
  return { hits: kept.slice(offset, offset + limit), total: kept.length };
}
