import { isInShell } from './shell';
import type { WindowAction } from './types';

export type TitleBarAction = Extract<WindowAction, 'minimize' | 'toggleMaximize' | 'close' | 'startDragging'>;

let windowControl: Promise<typeof import('./windowControl')> | null = null;

function loadWindowControl() {
  windowControl ??= import('./windowControl').catch((failure: unknown) => {
    windowControl = null;
    throw failure;
  });
  return windowControl;
}

/** Acts on the launcher window; does nothing outside the shell, warns on failure. */
export async function windowAction(action: TitleBarAction): Promise<void> {
  if (!isInShell()) return;
  try {
    const control = await loadWindowControl();
    await control.performWindowAction(action);
  } catch (failure) {
    console.warn('[hadrel] window action failed', failure);
  }
}

export const minimizeWindow = () => windowAction('minimize');
export const toggleMaximizeWindow = () => windowAction('toggleMaximize');
export const closeWindow = () => windowAction('close');
export const startDraggingWindow = () => windowAction('startDragging');
