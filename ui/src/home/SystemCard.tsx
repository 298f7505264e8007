import { Coffee, Cpu, MemoryStick, Monitor, ShieldCheck } from 'lucide-react';
import { Card } from '../components/Card';
import { SectionHeader } from '../components/SectionHeader';
import { StatusRow } from '../components/StatusRow';
import { formatGb, javaVersionLabel } from '../lib/format';
import { useLauncher } from '../state/LauncherContext';

export function SystemCard() {
  const { system, settings } = useLauncher();
  const java = system.java;
  return (
    <Card className="p-5" data-testid="system-card">
      <SectionHeader>Состояние системы</SectionHeader>
      <div className="flex flex-col gap-1">
        <StatusRow
          icon={<Coffee size={16} />}
          label="Java"
          value={java ? <span title={java.version}>{javaVersionLabel(java.version)}</span> : 'Не найдена'}
          ok={java != null}
        />
        <StatusRow
          icon={<MemoryStick size={16} />}
          label="Выделено ОЗУ"
          value={`${formatGb(settings.memoryMb)} из ${formatGb(system.totalRamMb)}`}
        />
        <StatusRow
          icon={<Monitor size={16} />}
          label="Окно игры"
          value={`${settings.windowWidth} × ${settings.windowHeight}`}
        />
        <StatusRow icon={<ShieldCheck size={16} />} label="Целостность" value="SHA1 · включена" />
      </div>
      <div className="mt-3 flex items-center gap-2 rounded-lg border border-accent/15 bg-accent/5 px-3 py-2 text-[11px] text-ink-muted">
        <Cpu size={14} className="text-accent" />
        <span>
          Свободно сейчас: <span className="text-accent-bright">{formatGb(system.availableRamMb)}</span>
        </span>
      </div>
    </Card>
  );
}
