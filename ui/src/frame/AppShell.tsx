import { useEffect, useState } from 'react';
import { HomeView } from '../home/HomeView';
import { LaunchBar } from '../home/LaunchBar';
import { cx } from '../lib/cx';
import { prefetchOtherViews, useLazyView, type LazyViewId } from './lazyViews';
import { Sidebar } from './Sidebar';
import { TitleBar } from './TitleBar';
import { Toast } from './Toast';
import type { ViewId } from './views';

function LazyView({ id }: { id: LazyViewId }) {
  const View = useLazyView(id);
  return View ? <View /> : null;
}

function ShownView({ view }: { view: ViewId }) {
  return view === 'home' ? <HomeView /> : <LazyView id={view} />;
}

export function AppShell() {
  const [view, setView] = useState<ViewId>('home');
  useEffect(prefetchOtherViews, []);

  return (
    <div className="app-shell flex h-full w-full flex-col overflow-hidden border border-hairline bg-base text-ink shadow-[0_30px_90px_-30px_black]">
      <TitleBar />
      <div className="flex min-h-0 flex-1">
        <Sidebar view={view} onSelect={setView} />
        <div className="relative min-w-0 flex-1">
          <main
            key={view}
            data-view={view}
            className={cx('hadrel-scroll h-full w-full', view === 'console' ? 'overflow-hidden' : 'overflow-y-auto')}
          >
            <ShownView view={view} />
          </main>
          {view === 'home' && (
            <div className="pointer-events-none absolute inset-x-0 bottom-0 z-10 px-8 pb-4">
              <LaunchBar />
            </div>
          )}
        </div>
      </div>
      <Toast />
    </div>
  );
}
