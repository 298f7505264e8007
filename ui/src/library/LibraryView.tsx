import { useLauncher } from '../state/LauncherContext';
import { CreateInstanceCard } from './CreateInstanceCard';
import { InstanceCard } from './InstanceCard';

export function LibraryView() {
  const { instances } = useLauncher();
  return (
    <div className="mx-auto flex max-w-[1080px] animate-fade-up flex-col gap-5 px-8 py-7">
      <div>
        <div className="text-[10px] font-semibold uppercase tracking-[0.2em] text-accent">Библиотека</div>
        <h1 className="mt-1 text-[26px] font-semibold text-ink">Сборки и профили</h1>
        <p className="text-[13px] text-ink-muted">Каждый профиль хранит моды, конфиги и сохранения отдельно</p>
      </div>
      <CreateInstanceCard />
      <div className="flex items-center justify-between">
        <h2 className="text-[13px] font-semibold uppercase tracking-[0.14em] text-ink">Все профили</h2>
        <span className="text-[11px] text-ink-faint">{`${instances.length} шт.`}</span>
      </div>
      <div className="grid grid-cols-1 gap-4 min-[640px]:grid-cols-2">
        {instances.map((instance, position) => (
          <InstanceCard key={`${instance.id}-${position}`} instance={instance} />
        ))}
      </div>
    </div>
  );
}
