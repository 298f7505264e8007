import { Minus, Square, X } from 'lucide-react';
import type { MouseEvent, ReactNode } from 'react';
import {
  closeWindow,
  isInShell,
  minimizeWindow,
  startDraggingWindow,
  toggleMaximizeWindow,
} from '../bridge';
import { cx } from '../lib/cx';

export const SHELL_LABEL = 'v0.1.0 · RELEASE CANDIDATE';
export const DEMO_LABEL = 'DEMO MODE · UI ПРЕДПРОСМОТР';

// Every press on the bar asks for a window drag, on the buttons and with any mouse button too: the
// shell moves the window only once a held primary button has travelled a few pixels, so clicks
// still reach the buttons and other buttons never drag.
function onBarMouseDown() {
  void startDraggingWindow();
}

function onBarDoubleClick(event: MouseEvent<HTMLElement>) {
  // Only the bar's own empty stretches (and the centre label, which lets the pointer through).
  if (event.button === 0 && event.target === event.currentTarget) void toggleMaximizeWindow();
}

interface WindowButtonProps {
  label: string;
  onClick(): void;
  danger?: boolean;
  children: ReactNode;
}

function WindowButton({ label, onClick, danger, children }: WindowButtonProps) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className={cx(
        'flex h-10 w-11 items-center justify-center text-ink-faint transition-colors duration-150',
        danger ? 'hover:bg-[#EF4444] hover:text-white' : 'hover:bg-white/5 hover:text-ink',
      )}
    >
      {children}
    </button>
  );
}

export function TitleBar() {
  return (
    <header
      data-hadrel-drag-region="true"
      onMouseDown={onBarMouseDown}
      onDoubleClick={onBarDoubleClick}
      className="relative z-20 flex h-10 shrink-0 items-center justify-between border-b border-hairline bg-[#0C0E14]/90 backdrop-blur-xl"
    >
      <div className="flex items-center gap-2.5 pl-4">
        <span
          aria-hidden="true"
          className="h-4 w-4 rotate-45 rounded-[3px] bg-accent-gradient shadow-[0_0_12px_rgba(16,185,129,0.7)]"
        />
        <span className="text-[11px] font-bold uppercase tracking-[0.22em] text-ink">Hadrel</span>
        <span className="text-[10px] tracking-[0.12em] text-ink-faint">/ launcher</span>
      </div>
      <div className="pointer-events-none absolute inset-x-0 top-1/2 -translate-y-1/2 text-center text-[10px] tracking-[0.14em] text-ink-faint">
        {isInShell() ? SHELL_LABEL : DEMO_LABEL}
      </div>
      <div className="relative flex items-center">
        <WindowButton label="Свернуть" onClick={() => void minimizeWindow()}>
          <Minus size={14} />
        </WindowButton>
        <WindowButton label="Развернуть" onClick={() => void toggleMaximizeWindow()}>
          <Square size={12} />
        </WindowButton>
        <WindowButton label="Закрыть" onClick={() => void closeWindow()} danger>
          <X size={16} />
        </WindowButton>
      </div>
    </header>
  );
}
