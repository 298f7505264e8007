import { Check, ClipboardCopy, Filter, Trash2 } from 'lucide-react';
import { Button } from '../components/Button';
import { cx } from '../lib/cx';
import { LOG_FILTERS, type LogFilter } from './levelStyles';

interface ConsoleToolbarProps {
  filter: LogFilter;
  onFilter(filter: LogFilter): void;
  autoscroll: boolean;
  onToggleAutoscroll(): void;
  copied: boolean;
  onCopy(): void;
  onClear(): void;
}

export function ConsoleToolbar(props: ConsoleToolbarProps) {
  const { filter, onFilter, autoscroll, onToggleAutoscroll, copied, onCopy, onClear } = props;
  return (
    <div className="flex flex-wrap items-center gap-2 border-b border-hairline p-3">
      <Filter size={14} className="text-ink-faint" />
      {LOG_FILTERS.map((value) => (
        <button
          key={value}
          type="button"
          aria-pressed={value === filter}
          onClick={() => onFilter(value)}
          className={cx(
            'rounded-md border px-2 py-1 font-mono text-[10px] transition-colors',
            value === filter
              ? 'border-accent/40 bg-accent/10 text-accent-bright'
              : 'border-transparent text-ink-muted hover:text-ink',
          )}
        >
          {value}
        </button>
      ))}
      <div className="ml-auto flex items-center gap-1">
        <button
          type="button"
          aria-pressed={autoscroll}
          onClick={onToggleAutoscroll}
          className="flex items-center rounded-md px-2 py-1 text-[11px] text-ink-muted hover:text-ink"
        >
          Автопрокрутка{' '}
          <span
            className={cx(
              'ml-1 rounded border px-1.5 text-[10px]',
              autoscroll ? 'border-accent/40 text-accent-bright' : 'border-hairline text-ink-faint',
            )}
          >
            {autoscroll ? 'вкл' : 'выкл'}
          </span>
        </button>
        <Button
          variant="ghost"
          size="sm"
          onClick={onCopy}
          icon={copied ? <Check size={14} className="text-accent-bright" /> : <ClipboardCopy size={14} />}
        >
          {copied ? 'Скопировано' : 'Копировать'}
        </Button>
        <Button variant="ghost" size="sm" onClick={onClear} icon={<Trash2 size={14} />}>
          Очистить
        </Button>
      </div>
    </div>
  );
}
