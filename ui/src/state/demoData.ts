import type { AuthProfile, Instance, LogLine, ProgressPayload, Settings, SystemInfo, VersionEntry } from './types';

export const DEMO_INSTANCES: Instance[] = [
  {
    id: 'hadrel-121',
    name: 'Hadrel Survival',
    version: '1.21.1',
    loader: 'Vanilla',
    modsCount: 0,
    lastPlayed: 'Сегодня, 14:08',
    path: 'instances/hadrel-121',
  },
  {
    id: 'vanilla-1204',
    name: 'Vanilla 1.20.4',
    version: '1.20.4',
    loader: 'Vanilla',
    modsCount: 0,
    lastPlayed: 'Вчера, 22:41',
    path: 'instances/vanilla-1204',
  },
  {
    id: 'clean-1194',
    name: 'Clean Creative',
    version: '1.19.4',
    loader: 'Vanilla',
    modsCount: 0,
    lastPlayed: '12 ноября',
    path: 'instances/clean-1194',
  },
];

export const DEMO_SYSTEM: SystemInfo = {
  totalRamMb: 16384,
  availableRamMb: 9472,
  os: 'windows',
  arch: 'x86_64',
  java: { path: 'C:\\Program Files\\Java\\jdk-21\\bin\\java.exe', version: 'java 21.0.4' },
};

export const DEFAULT_SETTINGS: Settings = {
  memoryMb: 4096,
  javaPath: '',
  javaAuto: true,
  windowWidth: 1280,
  windowHeight: 720,
  jvmArgs: '-XX:+UseG1GC -Dsun.rmi.dgc.client.gcInterval=3600000',
  accessToken: '',
};

export const DEMO_ACCOUNTS: AuthProfile[] = [
  { username: 'Player', uuid: '00000000-0000-0000-0000-000000000000', provider: 'local', premium: false },
  { username: 'Steve', uuid: '11111111-1111-1111-1111-111111111111', provider: 'local', premium: false },
];

export const DEMO_PROFILE: AuthProfile = DEMO_ACCOUNTS[0];

const DEMO_VERSION_IDS = [
  '26.3', '26.2', '26.1.2', '26.1.1', '26.1',
  '1.21.11', '1.21.10', '1.21.9', '1.21.8', '1.21.7', '1.21.6',
  '1.21.5', '1.21.4', '1.21.3', '1.21.2', '1.21.1', '1.21',
];

export const DEMO_VERSIONS: VersionEntry[] = DEMO_VERSION_IDS.map((id, position) => ({
  id,
  kind: 'release',
  releaseTime: String(1000 - position),
}));

export const DEMO_LAUNCH_FILES = [
  'version_manifest_v2.json',
  '1.21.1.json',
  'client-1.21.1.jar',
  'lwjgl3-owb.jar',
  'assets/index/5.lua',
  'minecraft.jar',
];

export const INITIAL_PROGRESS: ProgressPayload = {
  phase: 'prepare',
  file: '',
  percent: 0,
  speedBps: 0,
  loaded: 0,
  total: 0,
};

export const SEED_LOGS: LogLine[] = [
  { timestamp: '14:22:01', level: 'SYSTEM', source: 'launcher', message: 'Hadrel Launcher инициализирован' },
  { timestamp: '14:22:01', level: 'INFO', source: 'auth', message: 'Локальный профиль загружен: Player' },
  { timestamp: '14:22:02', level: 'INFO', source: 'java', message: 'Найдена Java 21.0.4 — OpenJDK 64-Bit' },
  { timestamp: '14:22:02', level: 'WARN', source: 'renderer', message: 'Опция «Включить VBO» отключена драйвером' },
  { timestamp: '14:22:03', level: 'INFO', source: 'minecraft', message: 'Загрузка ресурсов: 1 842 объекта' },
  { timestamp: '14:22:03', level: 'DEBUG', source: 'network', message: 'SHA1 verification: assets/index/1.21.json → ok' },
  { timestamp: '14:22:04', level: 'INFO', source: 'minecraft', message: 'Готово к запуску. Нажмите «ИГРАТЬ».' },
];
