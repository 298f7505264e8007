import { cx } from '../lib/cx';
import type { LogLine } from '../state/types';
import { levelStyle } from './levelStyles';

export function LogRow({ line }: { line: LogLine }) {
  const style = levelStyle(line.level);
  return (
    <div className="flex items-start gap-3 rounded px-1 hover:bg-white/[0.02]" data-testid="log-row" data-level={line.level}>
      <span className="shrink-0 select-none text-[11px] text-ink-faint/70">{line.timestamp}</span>
      <span
        className={cx(
          'mt-px flex h-[18px] w-[62px] shrink-0 items-center justify-center gap-1 rounded border text-[9px] font-semibold',
          style.chip,
        )}
      >
        <span className={cx('h-1 w-1 rounded-full', style.dot)} />
        {line.level}
      </span>
      <span className="w-[76px] shrink-0 truncate text-[11px] text-[#BAE6FD]/40">{line.source}</span>
      <span className={cx('min-w-0 flex-1 break-all', style.message)}>{line.message}</span>
    </div>
  );
}
