import { CircleAlert, CircleCheck } from 'lucide-react';
import { useLauncher } from '../state/LauncherContext';
import { cx } from '../lib/cx';

export function Toast() {
  const { toast, toastTone } = useLauncher();
  const shown = toast !== null;
  const error = toastTone === 'error';
  return (
    <div
      role="status"
      aria-live="polite"
      data-tone={toastTone}
      className={cx(
        'pointer-events-none fixed bottom-[112px] right-6 z-[70] flex items-center gap-2 rounded-xl border',
        'bg-panel/95 px-4 py-3 text-[13px] backdrop-blur-xl transition-all duration-300',
        error
          ? 'border-[#EF4444]/25 text-[#FCA5A5] shadow-[0_0_24px_rgba(239,68,68,0.28)]'
          : 'border-accent/25 text-accent-bright shadow-glow',
        shown ? 'translate-y-0 opacity-100' : 'translate-y-3 opacity-0',
      )}
    >
      {error ? <CircleAlert size={16} data-testid="toast-error-icon" /> : <CircleCheck size={16} />}
      {shown && <span>{toast}</span>}
    </div>
  );
}
