import { Check } from 'lucide-react';
import type { ReactNode } from 'react';
import { cx } from '../lib/cx';

interface StatusRowProps {
  icon: ReactNode;
  label: ReactNode;
  value: ReactNode;
  ok?: boolean;
}

export function StatusRow({ icon, label, value, ok = true }: StatusRowProps) {
  return (
    <div className="flex items-center gap-3 rounded-lg p-2 hover:bg-white/[0.03]" data-ok={ok}>
      <div
        className={cx(
          'flex h-8 w-8 shrink-0 items-center justify-center rounded-lg',
          ok ? 'bg-accent/10 text-accent-bright' : 'bg-[#F59E0B]/10 text-[#FCD34D]',
        )}
      >
        {icon}
      </div>
      <div className="min-w-0 flex-1">
        <div className="text-[11px] text-ink-faint">{label}</div>
        <div className="truncate text-[13px] font-medium text-ink">{value}</div>
      </div>
      <Check size={14} className={ok ? 'text-accent' : 'text-ink-faint'} />
    </div>
  );
}
