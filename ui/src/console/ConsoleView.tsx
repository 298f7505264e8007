import { countRu } from '../lib/format';
import { SquareTerminal } from 'lucide-react';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { Badge } from '../components/Badge';
import { Card } from '../components/Card';
import { cx } from '../lib/cx';
import { useLauncher } from '../state/LauncherContext';
import { ConsoleToolbar } from './ConsoleToolbar';
import { COPIED_MS, copyText } from './copyText';
import type { LogFilter } from './levelStyles';
import { LogRow } from './LogRow';
import { filterLines, linesToText } from './logText';

export function ConsoleView() {
  const { logs, isLaunching, clearLogs } = useLauncher();
  const [filter, setFilter] = useState<LogFilter>('ALL');
  const [autoscroll, setAutoscroll] = useState(true);
  const [copied, setCopied] = useState(false);
  const area = useRef<HTMLDivElement>(null);
  const rows = useRef<HTMLDivElement>(null);
  const atBottom = useRef(true);
  const copyTimers = useRef<ReturnType<typeof setTimeout>[]>([]);

  const shown = useMemo(() => filterLines(logs, filter), [logs, filter]);

  useLayoutEffect(() => {
    const element = area.current;
    if (autoscroll && element) {
      element.scrollTop = element.scrollHeight;
      atBottom.current = true;
    }
  }, [shown, autoscroll, isLaunching]);

  // Rows are laid out only as they come into view, so the bottom moves once the newest ones have
  // been drawn: a view at the bottom stays there while autoscroll is on. A view scrolled up (by the
  // user, or to the start of a line opened whole) is left where it is.
  useEffect(() => {
    const element = area.current;
    const content = rows.current;
    if (!autoscroll || !element || !content || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      if (atBottom.current) element.scrollTop = element.scrollHeight;
    });
    observer.observe(content);
    return () => observer.disconnect();
  }, [autoscroll, shown.length === 0]);

  const noteScroll = () => {
    const element = area.current;
    if (element) atBottom.current = element.scrollHeight - element.scrollTop - element.clientHeight < 2;
  };

  useEffect(() => () => copyTimers.current.forEach(clearTimeout), []);

  const copy = async () => {
    await copyText(linesToText(shown));
    setCopied(true);
    copyTimers.current.push(setTimeout(() => setCopied(false), COPIED_MS));
  };

  return (
    <div className="mx-auto flex h-full max-w-[1080px] animate-fade-up flex-col px-8 py-7">
      <div className="mb-5 flex items-end justify-between gap-4">
        <div>
          <div className="text-[10px] font-semibold uppercase tracking-[0.2em] text-accent">Диагностика</div>
          <h1 className="mt-1 text-[26px] font-semibold text-ink">Консоль логов</h1>
          <p className="text-[13px] text-ink-muted">Поток событий лаунчера и игры в реальном времени</p>
        </div>
        <div className="flex items-center gap-3">
          <Badge tone={isLaunching ? 'accent' : 'neutral'}>
            <span
              className={cx('h-1.5 w-1.5 rounded-full', isLaunching ? 'animate-blink bg-accent-bright' : 'bg-ink-faint')}
            />
            {isLaunching ? 'Игра запускается' : 'Ожидание'}
          </Badge>
          <span className="text-[11px] text-ink-faint" data-testid="log-count">{countRu(logs.length, 'строка', 'строки', 'строк')}</span>
        </div>
      </div>
      <Card className="flex min-h-0 flex-1 flex-col overflow-hidden">
        <ConsoleToolbar
          filter={filter}
          onFilter={setFilter}
          autoscroll={autoscroll}
          onToggleAutoscroll={() => setAutoscroll((on) => !on)}
          copied={copied}
          onCopy={() => void copy()}
          onClear={clearLogs}
        />
        <div
          ref={area}
          data-testid="log-area"
          onScroll={noteScroll}
          className="hadrel-scroll min-h-[320px] flex-1 overflow-y-auto bg-[#07090D] px-4 py-3 font-mono text-[12px] leading-[1.7] select-text"
        >
          {shown.length === 0 ? (
            <div className="flex min-h-[280px] flex-col items-center justify-center gap-2 text-[12px] text-ink-faint">
              <SquareTerminal size={28} className="opacity-40" />
              Нет записей для выбранного фильтра
            </div>
          ) : (
            <div ref={rows}>
              {shown.map((line, position) => (
                <LogRow
                  key={line.id ?? `${line.timestamp}-${position}`}
                  line={line}
                  onOpenWhole={() => (atBottom.current = false)}
                />
              ))}
            </div>
          )}
          {isLaunching && (
            <div className="flex items-center gap-2 pt-1 text-[11px] text-accent-bright">
              <span className="h-3 w-1.5 animate-blink bg-accent-bright" />
              ожидание вывода…
            </div>
          )}
        </div>
        <div className="flex items-center justify-between border-t border-hairline px-4 py-2 text-[10px] text-ink-faint">
          <span>
            Поток: <span className="font-mono text-accent/80">game-log</span> · событие оболочки
          </span>
          <span>Буфер: 500 строк · формат готов к ИИ-анализатору</span>
        </div>
      </Card>
    </div>
  );
}
