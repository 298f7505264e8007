import type { LogLine } from '../state/types';
import type { LogFilter } from './levelStyles';

export function filterLines(lines: readonly LogLine[], filter: LogFilter): LogLine[] {
  return filter === 'ALL' ? [...lines] : lines.filter((line) => line.level === filter);
}

/** "[timestamp] [level] [source] message", one line each, no line feed after the last. */
export function linesToText(lines: readonly LogLine[]): string {
  return lines.map((line) => `[${line.timestamp}] [${line.level}] [${line.source}] ${line.message}`).join('\n');
}
