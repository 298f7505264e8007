import { render } from '@testing-library/react';
import { StrictMode, type ReactNode } from 'react';
import { LauncherProvider } from '../state/LauncherProvider';
import { useLauncher, type LauncherContextValue } from '../state/LauncherContext';

export interface LauncherHandle {
  current: LauncherContextValue;
}

function Probe({ handle }: { handle: { current: LauncherContextValue | null } }) {
  handle.current = useLauncher();
  return null;
}

/** Renders the children inside LauncherProvider (in strict mode) and hands out the live context value. */
export function renderWithLauncher(children: ReactNode = null) {
  const handle: { current: LauncherContextValue | null } = { current: null };
  const result = render(
    <StrictMode>
      <LauncherProvider>
        <Probe handle={handle} />
        {children}
      </LauncherProvider>
    </StrictMode>,
  );
  return { ...result, launcher: handle as LauncherHandle };
}
