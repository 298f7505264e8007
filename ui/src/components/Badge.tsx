import type { ReactNode } from 'react';
import { cx } from '../lib/cx';

export type BadgeTone = 'neutral' | 'accent' | 'warn' | 'error';

const TONE_CLASSES: Record<BadgeTone, string> = {
  neutral: 'border-white/[0.08] bg-white/[0.04] text-ink-muted',
  accent: 'border-accent/25 bg-accent/10 text-accent-bright',
  warn: 'border-[#F59E0B]/25 bg-[#F59E0B]/10 text-[#FCD34D]',
  error: 'border-[#EF4444]/25 bg-[#EF4444]/10 text-[#FCA5A5]',
};

interface BadgeProps {
  tone?: BadgeTone;
  children?: ReactNode;
  className?: string;
}

export function Badge({ tone = 'neutral', children, className }: BadgeProps) {
  return (
    <span
      className={cx(
        'inline-flex items-center gap-1 rounded-md border px-2 py-0.5 text-[10px] font-medium tracking-wide',
        TONE_CLASSES[tone],
        className,
      )}
    >
      {children}
    </span>
  );
}
