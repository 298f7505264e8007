export interface Instance {
  id: string;
  name: string;
  version: string;
  loader: string;
  modsCount: number;
  lastPlayed?: string | null;
  path: string;
}

export interface Settings {
  memoryMb: number;
  javaPath: string;
  javaAuto: boolean;
  windowWidth: number;
  windowHeight: number;
  jvmArgs: string;
  accessToken: string;
}

export interface AuthProfile {
  username: string;
  uuid: string;
  provider: string;
  premium: boolean;
}

export interface JavaInfo {
  path: string;
  version: string;
  major?: number;
}

export interface SystemInfo {
  totalRamMb: number;
  availableRamMb: number;
  os: string;
  arch: string;
  java: JavaInfo | null;
}

export interface VersionEntry {
  id: string;
  kind?: string;
  releaseTime?: string;
}

export interface ProgressPayload {
  phase: string;
  file: string;
  percent: number;
  speedBps: number;
  loaded: number;
  total: number;
}

export type LogLevel = 'INFO' | 'WARN' | 'ERROR' | 'DEBUG' | 'SYSTEM';

export interface LogLine {
  timestamp: string;
  level: LogLevel | string;
  source: string;
  message: string;
  id?: string;
}

/** What addLog takes: a line whose timestamp is stamped when missing. */
export interface NewLogLine {
  level: LogLevel | string;
  source: string;
  message: string;
  timestamp?: string | null;
}
