import type { HadrelBridge } from './types';

/** True when the page runs inside the desktop shell, i.e. the shell's bridge object is present. */
export function isInShell(): boolean {
  return typeof window !== 'undefined' && window.__HADREL__ != null;
}

/** The shell's bridge; callers check isInShell() first. */
export function shellBridge(): HadrelBridge {
  const bridge = typeof window !== 'undefined' ? window.__HADREL__ : undefined;
  if (!bridge) throw new Error('Hadrel shell bridge is not available');
  return bridge;
}
