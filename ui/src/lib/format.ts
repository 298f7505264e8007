const BYTE_UNITS = ['B', 'KB', 'MB', 'GB', 'TB'] as const;

/** One decimal, ties rounded up (away from zero for the positive values shown here). */
function oneDecimal(value: number): string {
  return (Math.floor(value * 10 + 0.5) / 10).toFixed(1);
}

/** 1536 → "1.5 KB", 5 → "5.0 B", 1048575 → "1024 KB"; 0 or less → "0 B". */
export function formatBytes(n: number): string {
  if (!(n > 0)) return '0 B';
  let unit = 0;
  let divisor = 1;
  while (unit < BYTE_UNITS.length - 1 && n >= divisor * 1024) {
    divisor *= 1024;
    unit += 1;
  }
  const value = n / divisor;
  const text = value >= 100 ? String(Math.floor(value + 0.5)) : oneDecimal(value);
  return `${text} ${BYTE_UNITS[unit]}`;
}

export function formatSpeed(bytesPerSecond: number): string {
  return `${formatBytes(bytesPerSecond)}/s`;
}

/** Megabytes as gigabytes: 4096 → "4 GB", 9472 → "9.3 GB". */
export function formatGb(megabytes: number): string {
  const gb = megabytes / 1024;
  const text = megabytes % 1024 === 0 ? String(gb) : oneDecimal(gb);
  return `${text} GB`;
}

const compactFormat = new Intl.NumberFormat('ru-RU', { notation: 'compact', maximumFractionDigits: 1 });

/** Russian compact short form, e.g. "1,5 тыс." (with a no-break space). */
export function formatCompact(n: number): string {
  return compactFormat.format(n);
}

const timeFormat = new Intl.DateTimeFormat('ru-RU', {
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
  hour12: false,
});

/** The local time as "HH:MM:SS". */
export function nowTime(date: Date = new Date()): string {
  return timeFormat.format(date);
}

/**
 * The Russian word form for a count: one ("1 строка", "21 строка"), few ("2 строки", "34 строки")
 * or many ("5 строк", "11 строк", "112 строк").
 */
export function pluralRu(n: number, one: string, few: string, many: string): string {
  const tens = Math.abs(n) % 100;
  const units = tens % 10;
  if (tens >= 11 && tens <= 14) return many;
  if (units === 1) return one;
  if (units >= 2 && units <= 4) return few;
  return many;
}

/** "5 строк", "1 мод", "3 аккаунта". */
export function countRu(n: number, one: string, few: string, many: string): string {
  return `${n} ${pluralRu(n, one, few, many)}`;
}

export const modsCount = (n: number) => countRu(n, 'мод', 'мода', 'модов');

/** The last component of a folder path, with either kind of separator ("C:\a\Hadrel Survival" → "Hadrel Survival"). */
export function lastPathComponent(path: string): string {
  const parts = path.split(/[\\/]+/).filter((part) => part !== '');
  return parts.length > 0 ? parts[parts.length - 1] : '';
}

/**
 * A Java's version line made short enough to read in a narrow row: `openjdk version "17.0.13"
 * 2024-10-15` → "17.0.13 · openjdk"; any other text stays as it is.
 */
export function javaVersionLabel(version: string): string {
  const found = /^\s*(\S+) version "([^"]+)"/.exec(version);
  return found ? `${found[2]} · ${found[1]}` : version;
}
