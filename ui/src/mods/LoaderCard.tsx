import { PackageOpen } from 'lucide-react';
import { Button } from '../components/Button';
import { Card } from '../components/Card';
import { LOADERS, loaderLabel, type LoaderId } from './modsTables';
import type { LoaderInstallInfo } from './types';

interface LoaderCardProps {
  info: LoaderInstallInfo | null;
  busy: boolean;
  onInstall(loader: LoaderId): void;
  onRemove(): void;
}

export function LoaderCard({ info, busy, onInstall, onRemove }: LoaderCardProps) {
  return (
    <Card className="flex flex-wrap items-center gap-3 p-4" data-testid="loader-card">
      <div className="flex h-10 w-10 items-center justify-center rounded-xl bg-accent/10 text-accent-bright">
        <PackageOpen size={18} />
      </div>
      <div className="min-w-[200px] flex-1">
        <div className="text-[13px] font-semibold text-ink">Загрузчик модов</div>
        <div className="text-[12px] text-ink-muted" data-testid="loader-state">
          {info ? `${loaderLabel(info.loader)} ${info.version}` : 'Vanilla — моды не загружаются'}
        </div>
      </div>
      {info ? (
        <Button variant="ghost" size="sm" onClick={onRemove}>
          Удалить загрузчик
        </Button>
      ) : (
        <div className="flex flex-wrap gap-2">
          {LOADERS.map((loader) => (
            <button
              key={loader.id}
              type="button"
              disabled={busy}
              onClick={() => onInstall(loader.id)}
              className="rounded-lg border border-accent/30 px-2.5 py-1.5 text-[11px] text-accent-bright transition-colors hover:bg-accent/10 disabled:cursor-not-allowed disabled:opacity-40"
            >
              {busy ? '…' : `Установить ${loader.label}`}
            </button>
          ))}
        </div>
      )}
    </Card>
  );
}
