import { lazy } from 'react';

// Only the home screen's code loads with the page; the other screens follow once it has painted,
// so the first paint waits for none of them and a click later finds them ready.
const loadLibrary = () => import('../library/LibraryView').then((m) => ({ default: m.LibraryView }));
const loadMods = () => import('../mods/ModsView').then((m) => ({ default: m.ModsView }));
const loadSettings = () => import('../settings/SettingsView').then((m) => ({ default: m.SettingsView }));
const loadConsole = () => import('../console/ConsoleView').then((m) => ({ default: m.ConsoleView }));

export const LibraryView = lazy(loadLibrary);
export const ModsView = lazy(loadMods);
export const SettingsView = lazy(loadSettings);
export const ConsoleView = lazy(loadConsole);

const PREFETCH_AFTER_MS = 1500;

/** Fetches the other screens' code a moment after the first paint; the cleanup cancels it. */
export function prefetchOtherViews(): () => void {
  const timer = setTimeout(() => {
    for (const load of [loadLibrary, loadMods, loadSettings, loadConsole]) void load().catch(() => {});
  }, PREFETCH_AFTER_MS);
  return () => clearTimeout(timer);
}
