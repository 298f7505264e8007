import { Blocks, LayoutGrid, Puzzle, Settings2, SquareTerminal, type LucideIcon } from 'lucide-react';

export type ViewId = 'home' | 'instances' | 'mods' | 'settings' | 'console';

export interface ViewEntry {
  id: ViewId;
  label: string;
  icon: LucideIcon;
}

/** The views in sidebar order. */
export const VIEWS: ViewEntry[] = [
  { id: 'home', label: 'Играть', icon: LayoutGrid },
  { id: 'instances', label: 'Сборки и профили', icon: Blocks },
  { id: 'mods', label: 'Моды', icon: Puzzle },
  { id: 'settings', label: 'Настройки', icon: Settings2 },
  { id: 'console', label: 'Консоль логов', icon: SquareTerminal },
];
