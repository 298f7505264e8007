import { Check, ClipboardCopy } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { cx } from '../lib/cx';
import { pluralRu } from '../lib/format';
import type { LogLine } from '../state/types';
import { COPIED_MS, copyText } from './copyText';
import { levelStyle } from './levelStyles';
import { linesToText } from './logText';

/** A longer message shows its start only (a game may print lines of a megabyte, and laying out
 * hundreds of those makes the console take seconds to open); the row offers the whole. */
export const MESSAGE_SHOWN_CHARS = 2000;

// Rows out of view are not laid out until they come near it; until a row has been drawn once, its
// height is guessed from its text (12 px at line height 1.7, about 100 characters a line).
const LINE_PX = 20.4;
const CHARS_PER_LINE = 100;
function guessedHeight(chars: number, cut: boolean): string {
  return `auto ${(Math.max(1, Math.ceil(chars / CHARS_PER_LINE)) + (cut ? 1 : 0)) * LINE_PX}px`;
}

/** The message's first `limit` UTF-16 units, never ending inside a surrogate pair. */
export function messageStart(message: string, limit = MESSAGE_SHOWN_CHARS): string {
  if (message.length <= limit) return message;
  const last = message.charCodeAt(limit - 1);
  return message.slice(0, last >= 0xd800 && last <= 0xdbff ? limit - 1 : limit);
}

function hiddenChars(n: number): string {
  return `${n.toLocaleString('ru-RU')} ${pluralRu(n, 'символ', 'символа', 'символов')}`;
}

export function LogRow({ line, onOpenWhole }: { line: LogLine; onOpenWhole?: () => void }) {
  const style = levelStyle(line.level);
  const [whole, setWhole] = useState(false);
  const [copied, setCopied] = useState(false);
  const copyTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const row = useRef<HTMLDivElement>(null);
  useEffect(() => () => clearTimeout(copyTimer.current), []);
  // A line opened whole is read from its start.
  useLayoutEffect(() => {
    if (whole) row.current?.scrollIntoView?.({ block: 'start' });
  }, [whole]);

  const long = line.message.length > MESSAGE_SHOWN_CHARS;
  const shown = long && !whole ? messageStart(line.message) : line.message;

  const copy = async () => {
    await copyText(linesToText([line]));
    setCopied(true);
    clearTimeout(copyTimer.current);
    copyTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  return (
    <div
      ref={row}
      className="flex items-start gap-3 rounded px-1 [content-visibility:auto] hover:bg-white/[0.02]"
      style={{ containIntrinsicSize: guessedHeight(shown.length, long) }}
      data-testid="log-row"
      data-level={line.level}
    >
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
      <span className={cx('min-w-0 flex-1 break-all', style.message)}>
        <span data-testid="log-message">{shown}</span>
        {long && (
          <>
            {!whole && '…'}
            <span
              className="ml-2 inline-block whitespace-nowrap select-none font-sans text-[11px] text-ink-faint"
              data-testid="log-message-cut"
            >
              {!whole && `ещё ${hiddenChars(line.message.length - shown.length)} `}
              <button
                type="button"
                onClick={() => {
                  if (!whole) onOpenWhole?.();
                  setWhole(!whole);
                }}
                className="rounded px-1.5 text-accent/90 hover:bg-white/5 hover:text-accent-bright"
              >
                {whole ? 'Свернуть строку' : 'Показать целиком'}
              </button>
              <button
                type="button"
                onClick={() => void copy()}
                className="ml-1 inline-flex items-center gap-1 rounded px-1.5 align-middle text-ink-muted hover:bg-white/5 hover:text-ink"
              >
                {copied ? <Check size={12} className="text-accent-bright" /> : <ClipboardCopy size={12} />}
                {copied ? 'Скопировано' : 'Копировать строку'}
              </button>
            </span>
          </>
        )}
      </span>
    </div>
  );
}
