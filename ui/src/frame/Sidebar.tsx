import { AccountSwitcher } from '../accounts/AccountSwitcher';
import { cx } from '../lib/cx';
import { useLauncher } from '../state/LauncherContext';
import { VIEWS, type ViewId } from './views';

interface SidebarProps {
  view: ViewId;
  onSelect(view: ViewId): void;
}

export function Sidebar({ view, onSelect }: SidebarProps) {
  const { logs, isLaunching } = useLauncher();
  const errorCount = logs.filter((line) => line.level === 'ERROR').length;

  return (
    <aside className="relative z-30 flex w-[218px] shrink-0 flex-col border-r border-hairline bg-panel/70 backdrop-blur-2xl">
      <nav className="flex flex-1 flex-col gap-1 px-3 pt-5" aria-label="Навигация">
        <div className="px-3 pb-3 text-[10px] font-semibold uppercase tracking-[0.18em] text-ink-faint">Навигация</div>
        {VIEWS.map(({ id, label, icon: Icon }) => {
          const active = id === view;
          return (
            <button
              key={id}
              type="button"
              aria-current={active ? 'page' : undefined}
              onClick={() => onSelect(id)}
              className={cx(
                'relative flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-left text-[13px] font-medium transition-all duration-200',
                active
                  ? 'bg-accent/10 text-accent-bright shadow-[inset_0_0_0_1px_rgba(16,185,129,0.16)]'
                  : 'text-ink-muted hover:bg-white/[0.04] hover:text-ink',
              )}
            >
              {active && (
                <span
                  aria-hidden="true"
                  className="absolute -left-3 top-1/2 h-5 w-[3px] -translate-y-1/2 rounded-r-full bg-accent-bright shadow-[0_0_10px_rgba(0,230,118,0.8)]"
                />
              )}
              <Icon size={17} className={active ? 'drop-shadow-[0_0_6px_rgba(0,230,118,0.5)]' : undefined} />
              <span className="flex-1 truncate">{label}</span>
              {id === 'console' && errorCount > 0 && (
                <span
                  data-testid="error-count"
                  className="rounded-md bg-[#EF4444]/15 px-1.5 py-0.5 text-[10px] font-semibold text-[#FCA5A5]"
                >
                  {errorCount}
                </span>
              )}
              {id === 'home' && isLaunching && (
                <span data-testid="launch-dot" className="h-1.5 w-1.5 animate-blink rounded-full bg-accent-bright" />
              )}
            </button>
          );
        })}
      </nav>
      <div className="border-t border-hairline p-3">
        <AccountSwitcher />
        <div className="mt-3 flex items-center justify-between px-1 text-[10px] text-ink-faint">
          <span>Open source · MIT</span>
          <span className="flex items-center gap-1.5">
            <span className="h-1.5 w-1.5 rounded-full bg-accent-bright shadow-[0_0_6px_rgba(0,230,118,0.9)]" />
            ONLINE
          </span>
        </div>
      </div>
    </aside>
  );
}
