import { ArrowUpRight, HardDrive, LoaderCircle, Play, X } from 'lucide-react';
import { Button } from '../components/Button';
import { Card } from '../components/Card';
import { ProgressBar } from '../components/ProgressBar';
import { formatBytes, formatGb, formatSpeed } from '../lib/format';
import { useLauncher } from '../state/LauncherContext';
import { countsBytes, phaseLabel, roundPercent } from './phaseLabels';

function PlayButton() {
  const { selected, settings, launch } = useLauncher();
  return (
    <button
      type="button"
      onClick={() => void launch()}
      className="group relative flex w-full items-center gap-4 overflow-hidden rounded-2xl bg-accent-gradient px-4 py-3 text-left text-[#04150F] shadow-glow transition-all duration-200 hover:-translate-y-0.5 hover:shadow-glow-strong"
    >
      <span
        aria-hidden="true"
        className="pointer-events-none absolute inset-y-0 left-0 w-1/3 -translate-x-full bg-gradient-to-r from-transparent via-white/40 to-transparent transition-transform duration-700 group-hover:translate-x-[300%]"
      />
      <span className="flex h-11 w-11 shrink-0 items-center justify-center rounded-xl bg-black/10">
        <Play size={20} fill="currentColor" />
      </span>
      <span className="flex-1">
        <span className="block text-[20px] font-black tracking-[0.08em]">ИГРАТЬ</span>
        <span className="block text-[11px] opacity-70">
          {`Minecraft ${selected?.version ?? ''} · ${formatGb(settings.memoryMb)} ОЗУ`}
        </span>
      </span>
      <span className="flex items-center gap-1 text-[13px] font-semibold">
        Запустить <ArrowUpRight size={16} />
      </span>
    </button>
  );
}

function LaunchProgress() {
  const { progress, cancel } = useLauncher();
  return (
    <Card className="border-accent/30 p-4 shadow-glow" data-testid="launch-progress">
      <div className="flex items-center gap-3">
        <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-accent/10 text-accent-bright">
          <LoaderCircle size={20} className="animate-spin" />
        </div>
        <div className="min-w-0 flex-1">
          <div className="text-[15px] font-semibold text-ink" data-testid="launch-phase">
            {phaseLabel(progress.phase)}
          </div>
          <div className="truncate font-mono text-[11px] text-ink-muted" data-testid="launch-file">
            {progress.file === '' ? 'подготовка…' : progress.file}
          </div>
        </div>
        <div className="text-[24px] font-bold tabular-nums text-accent-bright" data-testid="launch-percent">
          {`${roundPercent(progress.percent)}%`}
        </div>
        <Button variant="danger" icon={<X size={16} />} onClick={() => void cancel()}>
          Отмена
        </Button>
      </div>
      <ProgressBar value={progress.percent} className="mt-3 h-2.5" />
      {countsBytes(progress.phase) && (
        <div className="mt-2 flex items-center justify-between text-[11px] text-ink-faint">
          <span className="flex items-center gap-1.5" data-testid="launch-bytes">
            <HardDrive size={12} />
            {`${formatBytes(progress.loaded)} / ${formatBytes(progress.total)}`}
          </span>
          <span className="font-mono text-accent/90" data-testid="launch-speed">
            {formatSpeed(progress.speedBps)}
          </span>
        </div>
      )}
    </Card>
  );
}

export function LaunchBar() {
  const { isLaunching } = useLauncher();
  return (
    <div className="pointer-events-auto rounded-2xl bg-base/80 p-2 backdrop-blur-xl" data-testid="launch-bar">
      {isLaunching ? <LaunchProgress /> : <PlayButton />}
    </div>
  );
}
