import { useCallback, useRef, useState } from 'react';
import { nowTime } from '../lib/format';
import { SEED_LOGS } from './demoData';
import { appendLogLine } from './logBuffer';
import type { LogLine, NewLogLine } from './types';

/** The log buffer: seed lines first, then every line added, the newest 500 kept. */
export function useLogBuffer() {
  const [logs, setLogs] = useState<LogLine[]>(SEED_LOGS);
  const counter = useRef(0);

  const addLog = useCallback((line: NewLogLine) => {
    counter.current += 1;
    const entry: LogLine = {
      timestamp: line.timestamp ?? nowTime(),
      level: line.level,
      source: line.source,
      message: line.message,
      id: `log-${counter.current}`,
    };
    setLogs((lines) => appendLogLine(lines, entry));
  }, []);

  const clearLogs = useCallback(() => setLogs([]), []);
  return { logs, addLog, clearLogs };
}
