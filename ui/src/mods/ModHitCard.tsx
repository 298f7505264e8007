import { Download, LoaderCircle, Puzzle } from 'lucide-react';
import { Button } from '../components/Button';
import { Card } from '../components/Card';
import { formatCompact } from '../lib/format';
import type { ModHit } from './types';

interface ModHitCardProps {
  hit: ModHit;
  installing: boolean;
  onInstall(): void;
}

export function ModHitCard({ hit, installing, onInstall }: ModHitCardProps) {
  const hasIcon = typeof hit.iconUrl === 'string' && hit.iconUrl !== '';
  return (
    <Card className="p-3 transition-colors hover:border-accent/30" data-testid="mod-hit">
      <div className="flex gap-3">
        <div className="flex h-9 w-9 shrink-0 items-center justify-center overflow-hidden rounded-lg bg-white/[0.04] text-ink-muted">
          {hasIcon ? (
            <img src={hit.iconUrl as string} alt="" referrerPolicy="no-referrer" className="h-full w-full object-cover" />
          ) : (
            <Puzzle size={16} data-testid="mod-placeholder-icon" />
          )}
        </div>
        <div className="min-w-0 flex-1">
          <div className="flex items-baseline justify-between gap-2">
            <span className="truncate text-[12px] font-semibold text-ink" title={hit.title} data-testid="mod-title">
              {hit.title}
            </span>
            <span className="shrink-0 text-[9px] text-ink-faint">{formatCompact(hit.downloads)}</span>
          </div>
          <p className="line-clamp-2 text-[10px] text-ink-muted">{hit.description}</p>
        </div>
      </div>
      <div className="mt-2 flex items-center justify-between">
        <span className="text-[9px] text-accent/80" title={(hit.versions ?? []).slice(0, 5).join(', ')}>
          {`${formatCompact(hit.follows)} подписок`}
        </span>
        <Button
          variant="primary"
          size="xs"
          disabled={installing}
          onClick={onInstall}
          icon={installing ? <LoaderCircle size={12} className="animate-spin" /> : <Download size={12} />}
        >
          {installing ? '…' : 'Скачать'}
        </Button>
      </div>
    </Card>
  );
}
