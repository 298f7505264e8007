import { modsCount } from '../lib/format';
import { Boxes, CalendarClock, FolderOpen, Trash2 } from 'lucide-react';
import { Badge } from '../components/Badge';
import { Button } from '../components/Button';
import { Card } from '../components/Card';
import { cx } from '../lib/cx';
import { useLauncher } from '../state/LauncherContext';
import type { Instance } from '../state/types';

/** The version list's ids, plus the instance's own version at the end when the list lacks it. */
export function versionOptions(ids: string[], current: string): string[] {
  return ids.includes(current) ? ids : [...ids, current];
}

export function InstanceCard({ instance }: { instance: Instance }) {
  const { selectedId, versions, selectInstance, launch, updateInstanceVersion } = useLauncher();
  const selected = instance.id === selectedId;
  const options = versionOptions(
    versions.map((entry) => entry.id),
    instance.version,
  );

  return (
    <Card
      data-testid="instance-card"
      className={cx(
        'relative overflow-hidden p-5 transition-all duration-200 hover:-translate-y-0.5',
        selected ? 'border-accent/35 shadow-glow' : 'hover:border-white/15',
      )}
    >
      <div aria-hidden="true" className="pointer-events-none absolute -right-8 -top-8 h-24 w-24 rounded-full bg-accent/10 blur-2xl" />
      <div className="relative flex items-center justify-between">
        <div
          className={cx(
            'flex h-11 w-11 items-center justify-center rounded-xl',
            selected ? 'bg-accent/10 text-accent-bright' : 'bg-white/[0.04] text-ink-muted',
          )}
        >
          <Boxes size={20} />
        </div>
        {selected ? <Badge tone="accent">Выбран</Badge> : <Badge>{instance.loader}</Badge>}
      </div>
      <h3 className="relative mt-4 truncate text-[16px] font-semibold text-ink">{instance.name}</h3>
      <div className="relative mt-1 flex items-center gap-2 text-[12px] text-ink-muted">
        Minecraft
        <select
          title="Сменить версию профиля"
          aria-label="Сменить версию профиля"
          value={instance.version}
          onChange={(event) => void updateInstanceVersion(instance.id, event.target.value)}
          className="rounded-md border border-hairline bg-elevated px-1.5 py-0.5 font-mono text-[11px] text-accent-bright outline-none"
        >
          {options.map((id) => (
            <option key={id} value={id}>
              {id}
            </option>
          ))}
        </select>
      </div>
      <div className="relative mt-4 flex items-center justify-between border-t border-hairline pt-3 text-[11px] text-ink-faint">
        <span className="flex items-center gap-1.5">
          <CalendarClock size={13} /> {instance.lastPlayed ?? 'не запускался'}
        </span>
        <span className="flex items-center gap-1.5">
          <FolderOpen size={13} /> {modsCount(instance.modsCount)}
        </span>
      </div>
      <div className="relative mt-4 flex gap-2">
        <Button
          variant={selected ? 'primary' : 'outline'}
          className="flex-1"
          onClick={() => {
            selectInstance(instance.id);
            void launch(instance.id);
          }}
        >
          {selected ? 'Играть' : 'Выбрать и играть'}
        </Button>
        {/* Not there yet: shown disabled. The tooltip sits on a wrapper too, since a disabled
            button gets no pointer events in every engine. */}
        <span title="Удаление появится в этапе 2" className="flex">
          <Button
            variant="ghost"
            aria-label="Удалить"
            title="Удаление появится в этапе 2"
            disabled
            icon={<Trash2 size={16} />}
          />
        </span>
      </div>
    </Card>
  );
}
