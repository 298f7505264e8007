import type { ReactNode } from 'react';

export function SectionHeader({ children, hint }: { children: ReactNode; hint?: ReactNode }) {
  return (
    <div className="mb-4 flex items-baseline justify-between gap-4">
      <h2 className="text-[13px] font-semibold uppercase tracking-[0.14em] text-ink">{children}</h2>
      {hint !== undefined && <span className="text-[12px] text-ink-faint">{hint}</span>}
    </div>
  );
}
