import { Check, Pencil, Plus, Trash2 } from 'lucide-react';
import { cx } from '../lib/cx';
import type { AuthProfile } from '../state/types';
import { accountInitial } from './accountInitial';

interface AccountPopoverProps {
  profile: AuthProfile;
  accounts: AuthProfile[];
  onSelect(uuid: string): void;
  onRemove(uuid: string): void;
  onAdd(): void;
  onRename(): void;
}

export function AccountPopover({ profile, accounts, onSelect, onRemove, onAdd, onRename }: AccountPopoverProps) {
  const removable = accounts.length > 1;
  return (
    <div
      role="dialog"
      aria-label="Аккаунты"
      className="absolute bottom-[calc(100%+8px)] left-0 z-30 w-[268px] overflow-hidden rounded-xl border border-hairline bg-[#151923]/95 shadow-[0_24px_60px_-12px_rgba(0,0,0,0.8)] backdrop-blur-xl"
    >
      <div className="flex items-center justify-between border-b border-hairline px-3 py-2">
        <span className="text-[11px] font-semibold uppercase tracking-[0.14em] text-ink-muted">Аккаунты</span>
        <span className="text-[10px] text-ink-faint">{accounts.length}</span>
      </div>
      <ul className="hadrel-scroll max-h-[260px] overflow-y-auto p-1.5">
        {accounts.map((account, position) => {
          const active = account.uuid === profile.uuid;
          return (
            <li
              key={`${account.uuid}-${position}`}
              data-testid="account-row"
              className={cx('group flex items-center rounded-lg', active ? 'bg-accent/[0.08]' : 'hover:bg-white/[0.04]')}
            >
              <button
                type="button"
                onClick={() => onSelect(account.uuid)}
                className="flex min-w-0 flex-1 items-center gap-2.5 px-2 py-1.5 text-left"
              >
                <span
                  className={cx(
                    'flex h-7 w-7 shrink-0 items-center justify-center rounded-lg text-[12px] font-bold',
                    active ? 'bg-accent-gradient text-[#04150F]' : 'bg-white/[0.05] text-ink-muted',
                  )}
                >
                  {accountInitial(account.username)}
                </span>
                <span className="min-w-0 flex-1">
                  <span className={cx('block truncate text-[12px] font-medium', active ? 'text-accent-bright' : 'text-ink')}>
                    {account.username}
                  </span>
                  <span className="block text-[10px] text-ink-faint">{active ? 'Активный аккаунт' : 'Локальный'}</span>
                </span>
                {active && <Check size={14} className="shrink-0 text-accent-bright" />}
              </button>
              {removable && (
                <button
                  type="button"
                  title="Удалить аккаунт"
                  aria-label="Удалить аккаунт"
                  onClick={() => onRemove(account.uuid)}
                  className="mr-1 rounded-md p-1.5 text-ink-faint opacity-0 transition-opacity hover:text-[#F87171] focus:opacity-100 group-hover:opacity-100"
                >
                  <Trash2 size={13} />
                </button>
              )}
            </li>
          );
        })}
      </ul>
      <div className="flex gap-1.5 border-t border-hairline p-1.5">
        <button
          type="button"
          onClick={onAdd}
          className="flex flex-1 items-center justify-center gap-1 rounded-lg bg-accent/10 px-2 py-1.5 text-[12px] text-accent-bright hover:bg-accent/15"
        >
          <Plus size={14} /> Добавить ник
        </button>
        <button
          type="button"
          title="Изменить ник активного аккаунта"
          aria-label="Изменить ник активного аккаунта"
          onClick={onRename}
          className="rounded-lg border border-hairline px-2 text-ink-muted hover:text-ink"
        >
          <Pencil size={13} />
        </button>
      </div>
    </div>
  );
}
