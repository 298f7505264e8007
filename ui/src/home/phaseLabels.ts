const PHASE_LABELS: Record<string, string> = {
  prepare: 'Подготовка',
  manifest: 'Получение манифеста',
  download: 'Загрузка файлов',
  assets: 'Проверка ассетов',
  modloader: 'Установка загрузчика',
  start: 'Запуск JVM',
};

/** The label of a launch phase; an unknown phase shows as it arrives. */
export function phaseLabel(phase: string): string {
  return Object.hasOwn(PHASE_LABELS, phase) ? PHASE_LABELS[phase] : phase;
}

/** Whole percent, halves up. */
export function roundPercent(percent: number): number {
  return Math.floor(percent + 0.5);
}
