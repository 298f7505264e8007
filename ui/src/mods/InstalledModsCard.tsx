import { PackageOpen, Puzzle, Trash2 } from 'lucide-react';
import { Card } from '../components/Card';
import { formatBytes } from '../lib/format';
import type { InstalledMod } from './types';

interface InstalledModsCardProps {
  mods: InstalledMod[];
  /** The instance folder's own name, the last component of its path. */
  folder: string;
  onDelete(filename: string): void;
}

export function InstalledModsCard({ mods, folder, onDelete }: InstalledModsCardProps) {
  return (
    <Card className="overflow-hidden" data-testid="installed-mods">
      <div className="flex items-center gap-2 border-b border-hairline px-4 py-3">
        <PackageOpen size={15} className="text-accent-bright" />
        <span className="flex-1 text-[13px] font-semibold uppercase tracking-[0.12em] text-ink">Скачанные моды</span>
        <span className="text-[11px] text-ink-faint">{`${mods.length} шт.`}</span>
      </div>
      {mods.length === 0 ? (
        <div className="flex min-h-[300px] flex-col items-center justify-center gap-3 px-8 text-center">
          <div className="flex h-14 w-14 items-center justify-center rounded-2xl bg-accent/10 text-accent-bright">
            <PackageOpen size={24} />
          </div>
          <div className="text-[14px] text-ink">В этом профиле пока нет модов</div>
          <p className="max-w-md text-[12px] text-ink-muted">
            Найдите мод в колонке справа и нажмите «Скачать» — он появится здесь и будет лежать в{' '}
            <span className="font-mono text-accent-bright">{`instances/${folder}/mods`}</span>.
          </p>
        </div>
      ) : (
        <ul className="divide-y divide-hairline">
          {mods.map((mod) => (
            <li key={mod.filename} className="group flex items-center gap-3 px-4 py-3" data-testid="installed-mod">
              <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-white/[0.04] text-ink-muted">
                <Puzzle size={17} />
              </div>
              <div className="min-w-0 flex-1">
                <div className="truncate font-mono text-[12px] text-ink">{mod.filename}</div>
                <div className="text-[11px] text-ink-faint">{`${formatBytes(mod.size)} · установлен в профиль`}</div>
              </div>
              <button
                type="button"
                title="Удалить мод"
                aria-label="Удалить мод"
                onClick={() => onDelete(mod.filename)}
                className="rounded-lg p-2 text-ink-faint opacity-60 transition-opacity hover:text-[#F87171] group-hover:opacity-100"
              >
                <Trash2 size={15} />
              </button>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}
