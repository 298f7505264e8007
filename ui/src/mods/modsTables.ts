export const LOADERS = [
  { id: 'fabric', label: 'Fabric' },
  { id: 'forge', label: 'Forge' },
  { id: 'neoforge', label: 'NeoForge' },
] as const;

export type LoaderId = (typeof LOADERS)[number]['id'];

/** The label of a loader id, or the id itself when it is not one of ours. */
export function loaderLabel(loader: string): string {
  return LOADERS.find((entry) => entry.id === loader)?.label ?? loader;
}

export const TABS = [
  { id: 'popular', label: 'Популярные', index: 'follows' },
  { id: 'downloads', label: 'Скачиваемые', index: 'downloads' },
  { id: 'newest', label: 'Новые', index: 'newest' },
  { id: 'updated', label: 'Обновлённые', index: 'updated' },
  { id: 'top', label: 'Лучшие', index: 'follows', tooltip: 'Modrinth не хранит отзывы — сортировка по подпискам' },
  { id: 'search', label: 'Поиск', index: 'relevance' },
] as const;

export type TabId = (typeof TABS)[number]['id'];

export function tabEntry(id: TabId) {
  return TABS.find((entry) => entry.id === id) ?? TABS[0];
}

export const PAGE_SIZE = 12;
export const FALLBACK_GAME_VERSION = '1.21.1';
