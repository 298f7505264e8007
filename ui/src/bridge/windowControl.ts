// Loaded on first use by windowAction(): the shell's window-control piece.
import { shellBridge } from './shell';
import type { WindowAction } from './types';

export function performWindowAction(action: WindowAction): Promise<void> {
  return shellBridge().window(action);
}
