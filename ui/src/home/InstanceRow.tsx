import { modsCount } from '../lib/format';
import { ArrowUpRight, Boxes } from 'lucide-react';
import { cx } from '../lib/cx';
import type { Instance } from '../state/types';

interface InstanceRowProps {
  instance: Instance;
  active: boolean;
  onClick(): void;
}

export function InstanceRow({ instance, active, onClick }: InstanceRowProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      aria-pressed={active}
      className={cx(
        'group flex w-full items-center gap-3 rounded-xl border p-2.5 text-left transition-all duration-200',
        active ? 'border-accent/30 bg-accent/[0.07]' : 'border-transparent bg-white/[0.02] hover:bg-white/[0.05]',
      )}
    >
      <div
        className={cx(
          'flex h-9 w-9 shrink-0 items-center justify-center rounded-lg',
          active ? 'bg-accent/10 text-accent-bright' : 'bg-white/[0.04] text-ink-muted',
        )}
      >
        <Boxes size={17} />
      </div>
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <span className="truncate text-[13px] font-medium text-ink">{instance.name}</span>
          {active && (
            <span className="h-1.5 w-1.5 shrink-0 rounded-full bg-accent-bright shadow-[0_0_8px_rgba(0,230,118,0.9)]" />
          )}
        </div>
        <div className="truncate text-[11px] text-ink-faint">
          {`Minecraft ${instance.version} · ${instance.loader} · ${modsCount(instance.modsCount)}`}
        </div>
      </div>
      <ArrowUpRight
        size={16}
        className={cx(
          'shrink-0 transition-transform duration-200',
          active ? 'text-accent' : 'text-ink-faint group-hover:-translate-y-0.5 group-hover:translate-x-0.5',
        )}
      />
    </button>
  );
}
