const PHASE_LABELS: Record<string, string> = {
  prepare: 'Подготовка',
  manifest: 'Получение манифеста',
  download: 'Загрузка файлов',
  assets: 'Проверка ассетов',
  start: 'Запуск JVM',
};

/** The label of a launch phase; an unknown phase shows as it arrives. */
export function phaseLabel(phase: string): string {
  return Object.hasOwn(PHASE_LABELS, phase) ? PHASE_LABELS[phase] : phase;
}

// The phases whose loaded and total are bytes; the others count steps out of 100 (or files).
const BYTE_PHASES = new Set(['download', 'assets', 'java']);

/** Whether the phase's loaded and total are bytes, so the byte row means something. */
export function countsBytes(phase: string): boolean {
  return BYTE_PHASES.has(phase);
}

/** Whole percent, halves up. */
export function roundPercent(percent: number): number {
  return Math.floor(percent + 0.5);
}
