import { cx } from '../lib/cx';

export function clampPercent(value: number): number {
  if (!Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, value));
}

interface ProgressBarProps {
  value: number;
  className?: string;
  striped?: boolean;
}

export function ProgressBar({ value, className, striped = true }: ProgressBarProps) {
  const width = clampPercent(value);
  return (
    <div className={cx('relative h-2 w-full overflow-hidden rounded-full bg-white/[0.06]', className)}>
      <div
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={width}
        className="relative h-full overflow-hidden rounded-full bg-accent-gradient transition-[width] duration-150 ease-out"
        style={{ width: `${width}%` }}
      >
        {striped && (
          <div className="absolute inset-0 animate-shimmer bg-gradient-to-r from-transparent via-white/35 to-transparent" />
        )}
      </div>
    </div>
  );
}
