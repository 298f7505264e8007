export const LOG_FILTERS = ['ALL', 'INFO', 'WARN', 'ERROR', 'DEBUG', 'SYSTEM'] as const;
export type LogFilter = (typeof LOG_FILTERS)[number];

export interface LevelStyle {
  chip: string;
  dot: string;
  message: string;
}

const LEVEL_STYLES: Record<string, LevelStyle> = {
  INFO: {
    chip: 'text-[#7DD3FC] bg-[#38BDF8]/10 border-[#38BDF8]/20',
    dot: 'bg-[#38BDF8]',
    message: 'text-ink/80',
  },
  WARN: {
    chip: 'text-[#FCD34D] bg-[#FBBF24]/10 border-[#FBBF24]/20',
    dot: 'bg-[#FBBF24]',
    message: 'text-[#FEF3C7]/90',
  },
  ERROR: {
    chip: 'text-[#F87171] bg-[#F87171]/10 border-[#F87171]/20',
    dot: 'bg-[#F87171]',
    message: 'text-[#FECACA]',
  },
  DEBUG: {
    chip: 'text-[#C4B5FD] bg-[#A78BFA]/10 border-[#A78BFA]/20',
    dot: 'bg-[#A78BFA]',
    message: 'text-ink/80',
  },
  SYSTEM: {
    chip: 'text-accent-bright bg-accent/10 border-accent/20',
    dot: 'bg-accent-bright',
    message: 'text-ink/80',
  },
};

/** A level outside the five known ones is drawn like INFO. */
export function levelStyle(level: string): LevelStyle {
  return Object.hasOwn(LEVEL_STYLES, level) ? LEVEL_STYLES[level] : LEVEL_STYLES.INFO;
}
