import { Badge } from '../components/Badge';
import { Card } from '../components/Card';
import { SectionHeader } from '../components/SectionHeader';
import { useLauncher } from '../state/LauncherContext';
import { HomeBanner } from './HomeBanner';
import { InstanceRow } from './InstanceRow';
import { SystemCard } from './SystemCard';

export function HomeView() {
  const { instances, selected, selectInstance, profile } = useLauncher();

  return (
    <div className="mx-auto flex max-w-[1080px] animate-fade-up flex-col gap-5 px-8 pb-40 pt-7">
      <div className="flex items-end justify-between gap-4">
        <div>
          <div className="text-[10px] font-semibold uppercase tracking-[0.2em] text-accent">Главная / Играть</div>
          <h1 className="mt-1 text-[27px] font-semibold text-ink">
            {`Привет, ${profile.username}`}
            <span className="ml-2 text-accent-bright">✦</span>
          </h1>
          <p className="text-[13px] text-ink-muted">Выберите сборку и отправляйтесь в мир</p>
        </div>
        <Badge tone="accent">
          {/* A steady dot: an endless blink at rest would repaint the window without end. */}
          <span className="h-1.5 w-1.5 rounded-full bg-accent-bright" data-testid="ready-dot" />
          Система готова
        </Badge>
      </div>

      <HomeBanner instance={selected} />

      <div className="grid grid-cols-1 gap-4 min-[1024px]:grid-cols-[minmax(0,1fr)_296px]">
        <Card className="p-5">
          <SectionHeader hint={`${instances.length} доступно`}>Ваши сборки</SectionHeader>
          <div className="flex flex-col gap-1.5">
            {instances.map((instance, position) => (
              <InstanceRow
                key={`${instance.id}-${position}`}
                instance={instance}
                active={selected !== undefined && instance.id === selected.id}
                onClick={() => selectInstance(instance.id)}
              />
            ))}
          </div>
        </Card>
        <SystemCard />
      </div>

      <p className="text-center text-[10px] text-ink-faint">
        Файлы проверяются по SHA1 · профиль изолирован в instances/ · логи доступны во вкладке «Консоль»
      </p>
    </div>
  );
}
