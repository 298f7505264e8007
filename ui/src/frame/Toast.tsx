import { CircleCheck } from 'lucide-react';
import { useLauncher } from '../state/LauncherContext';
import { cx } from '../lib/cx';

export function Toast() {
  const { toast } = useLauncher();
  const shown = toast !== null;
  return (
    <div
      role="status"
      aria-live="polite"
      className={cx(
        'pointer-events-none fixed bottom-[112px] right-6 z-[70] flex items-center gap-2 rounded-xl border border-accent/25',
        'bg-panel/95 px-4 py-3 text-[13px] text-accent-bright shadow-glow backdrop-blur-xl transition-all duration-300',
        shown ? 'translate-y-0 opacity-100' : 'translate-y-3 opacity-0',
      )}
    >
      <CircleCheck size={16} />
      {shown && <span>{toast}</span>}
    </div>
  );
}
