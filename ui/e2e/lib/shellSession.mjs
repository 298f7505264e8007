import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openBrowser } from './browser.mjs';
import { startDeadEndProxy, startHost } from './hostProcess.mjs';
import { connectPageToHost, forwardHostEvents } from './shellPage.mjs';
import { startVersionService } from './versionService.mjs';

export const APP_ID = 'com.hadrel.launcher';

/** A fresh data folder, a host on it, and a browser page wired to the host as its shell. */
export async function openShellSession(server) {
  const dataHome = await mkdtemp(join(tmpdir(), 'hadrel-data-'));
  const proxy = await startDeadEndProxy();
  const versions = await startVersionService(dataHome);
  const hostOptions = { dataHome, proxyUrl: proxy.url, endpointsFile: versions.endpointsFile };
  const link = { host: await startHost(hostOptions) };
  const browser = await openBrowser();
  const { page } = browser;
  await connectPageToHost(page, link);
  let stopEvents = forwardHostEvents(page, link.host);

  return {
    page,
    browser,
    dataDir: join(dataHome, APP_ID),
    get host() {
      return link.host;
    },
    async open() {
      await page.goto(server.url);
      await page.getByText('v0.1.0 · RELEASE CANDIDATE').waitFor();
    },
    /** Stops the host, starts a new one on the same data folder, and reloads the page. */
    async restartHost() {
      stopEvents();
      await link.host.stop();
      link.host = await startHost(hostOptions);
      stopEvents = forwardHostEvents(page, link.host);
      await page.reload();
      await page.getByText('v0.1.0 · RELEASE CANDIDATE').waitFor();
    },
    async close() {
      stopEvents();
      await browser.close();
      await link.host.stop();
      await proxy.close();
      await versions.close();
      await rm(dataHome, { recursive: true, force: true });
    },
  };
}

/** Waits until `check` holds, polling; gives its last failure when time runs out. */
export async function eventually(check, { timeout = 10_000, interval = 100 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      return await check();
    } catch (failure) {
      if (Date.now() > deadline) throw failure;
      await new Promise((resolve) => setTimeout(resolve, interval));
    }
  }
}
