import { AppShell } from './frame/AppShell';
import { LauncherProvider } from './state/LauncherProvider';

export function App() {
  return (
    <LauncherProvider>
      <AppShell />
    </LauncherProvider>
  );
}
