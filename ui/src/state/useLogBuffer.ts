import { useCallback, useRef, useState } from 'react';
import { nowTime } from '../lib/format';
import { appendLogLine } from './logBuffer';
import type { LogLine, NewLogLine } from './types';

/** The log buffer: the starting lines (demo mode's seed lines), then every line added, the newest 500 kept. */
export function useLogBuffer(startLines: LogLine[]) {
  const [logs, setLogs] = useState<LogLine[]>(startLines);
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
