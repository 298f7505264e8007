import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['./vitest.setup.ts'],
    restoreMocks: true,
    // Ceilings, not expectations: a loaded two-core machine may take seconds where an idle one takes
    // milliseconds, and a test that waits longer than these has lost what it waits for.
    testTimeout: 60_000,
  },
});
