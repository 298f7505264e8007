import { DEMO_LAUNCH_FILES } from './demoData';
import type { ProgressPayload } from './types';

export const DEMO_TICK_MS = 110;
export const DEMO_FINAL_TICK = 28;
export const DEMO_TOTAL_BYTES = 186_000_000;

function demoPhase(percent: number): string {
  if (percent < 25) return 'manifest';
  if (percent < 70) return 'download';
  if (percent < 92) return 'assets';
  return 'start';
}

/** The simulated launch's progress at tick t (1, 2, 3, …); `random` gives a fraction in [0, 1). */
export function demoProgressAt(tick: number, random: () => number = Math.random): ProgressPayload {
  const percent = Math.min(100, 3.4 * tick);
  return {
    phase: demoPhase(percent),
    file: DEMO_LAUNCH_FILES[Math.min(5, Math.floor(tick / 6))],
    percent,
    speedBps: 3_100_000 + Math.round(random() * 2_400_000),
    loaded: Math.round((percent / 100) * DEMO_TOTAL_BYTES),
    total: DEMO_TOTAL_BYTES,
  };
}
