import { useEffect, useState, type ComponentType } from 'react';

// Only the home screen's code loads with the page; the other screens follow once it has painted,
// so the first paint waits for none of them, and a screen whose code is in renders at once, in the
// same frame as the click (React.lazy would still suspend for a tick on its first render).
export type LazyViewId = 'instances' | 'mods' | 'settings' | 'console';

const LOADERS: Record<LazyViewId, () => Promise<ComponentType>> = {
  instances: () => import('../library/LibraryView').then((m) => m.LibraryView),
  mods: () => import('../mods/ModsView').then((m) => m.ModsView),
  settings: () => import('../settings/SettingsView').then((m) => m.SettingsView),
  console: () => import('../console/ConsoleView').then((m) => m.ConsoleView),
};

const loaded = new Map<LazyViewId, ComponentType>();
const pending = new Map<LazyViewId, Promise<ComponentType>>();

function loadView(id: LazyViewId): Promise<ComponentType> {
  let promise = pending.get(id);
  if (!promise) {
    promise = LOADERS[id]().then((view) => {
      loaded.set(id, view);
      return view;
    });
    // A failed load may be tried again by the next visit.
    promise.catch(() => pending.delete(id));
    pending.set(id, promise);
  }
  return promise;
}

/** The screen's component once its code is in; null (and a re-render when it arrives) before. */
export function useLazyView(id: LazyViewId): ComponentType | null {
  const [, setArrived] = useState(0);
  const view = loaded.get(id) ?? null;
  useEffect(() => {
    if (view) return;
    let live = true;
    loadView(id).then(
      () => live && setArrived((n) => n + 1),
      (failure) => console.error(`[hadrel] the ${id} screen did not load`, failure),
    );
    return () => {
      live = false;
    };
  }, [id, view]);
  return view;
}

const PREFETCH_AFTER_MS = 1500;

/** Fetches the other screens' code a moment after the first paint; the cleanup cancels it. */
export function prefetchOtherViews(): () => void {
  const timer = setTimeout(() => {
    for (const id of Object.keys(LOADERS) as LazyViewId[]) void loadView(id).catch(() => {});
  }, PREFETCH_AFTER_MS);
  return () => clearTimeout(timer);
}
