import { countRu } from '../lib/format';
import { ChevronDown, CircleUserRound } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { cx } from '../lib/cx';
import { useLauncher } from '../state/LauncherContext';
import { accountInitial } from './accountInitial';
import { AccountPopover } from './AccountPopover';
import { NicknameDialog, type DialogMode } from './NicknameDialog';

export function AccountSwitcher() {
  const { profile, accounts, selectAccount, removeAccount, addAccount, setUsername } = useLauncher();
  const [open, setOpen] = useState(false);
  const [dialog, setDialog] = useState<DialogMode | null>(null);
  const [name, setName] = useState(profile.username);
  const [busy, setBusy] = useState(false);
  const inFlight = useRef(false);
  const root = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', closeOutside);
    return () => document.removeEventListener('mousedown', closeOutside);
  }, [open]);

  const openDialog = (mode: DialogMode) => {
    setName(mode === 'add' ? '' : profile.username);
    setDialog(mode);
    setOpen(false);
  };

  // One submission at a time: Enter and the button are ignored while a request is in flight.
  const submit = async () => {
    if (dialog === null || inFlight.current) return;
    inFlight.current = true;
    setBusy(true);
    try {
      const done = dialog === 'add' ? await addAccount(name) : await setUsername(name);
      if (done) setDialog(null);
    } finally {
      inFlight.current = false;
      setBusy(false);
    }
  };

  return (
    <div ref={root} className="relative">
      {open && (
        <AccountPopover
          profile={profile}
          accounts={accounts}
          onSelect={(uuid) => {
            setOpen(false);
            void selectAccount(uuid);
          }}
          onRemove={(uuid) => void removeAccount(uuid)}
          onAdd={() => openDialog('add')}
          onRename={() => openDialog('rename')}
        />
      )}
      <button
        ref={trigger}
        type="button"
        aria-expanded={open}
        aria-label="Аккаунт"
        onClick={() => setOpen((shown) => !shown)}
        className={cx(
          'relative flex w-full items-center gap-2 rounded-xl border bg-white/[0.02] p-2 text-left transition-colors hover:bg-accent/[0.06]',
          open ? 'border-accent/30' : 'border-hairline',
        )}
      >
        <span className="relative flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-accent-gradient text-[14px] font-bold text-[#04150F] shadow-glow">
          {accountInitial(profile.username)}
          <span className="absolute -bottom-0.5 -right-0.5 h-2.5 w-2.5 rounded-full border-2 border-panel bg-accent-bright" />
        </span>
        <span className="min-w-0 flex-1">
          {/* The chevron sits beside the name, so the note below may run the card's full width. */}
          <span className="block truncate pr-5 text-[13px] font-medium text-ink" data-testid="active-username">
            {profile.username}
          </span>
          <span className="flex items-center gap-1 whitespace-nowrap text-[10px] text-ink-faint" data-testid="account-note">
            <CircleUserRound size={11} className="shrink-0" />
            <span className="truncate">
              {accounts.length > 1 ? countRu(accounts.length, 'аккаунт', 'аккаунта', 'аккаунтов') : 'Локальный профиль'}
            </span>
          </span>
        </span>
        <ChevronDown
          size={15}
          className={cx('absolute right-2 top-3 text-ink-faint transition-transform', open && 'rotate-180')}
        />
      </button>
      {dialog !== null && (
        <NicknameDialog
          mode={dialog}
          name={name}
          busy={busy}
          onNameChange={setName}
          onSubmit={() => void submit()}
          onClose={() => setDialog(null)}
          returnFocusTo={trigger}
        />
      )}
    </div>
  );
}
