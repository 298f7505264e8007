// The page inside a stand-in shell: window control, drag region and the file dialog, with the
// two lazily loaded pieces. The stand-in refuses every command: the page invents nothing and says so.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openBrowser } from './lib/browser.mjs';
import { DIST_DIR, distIsBuilt } from './lib/paths.mjs';
import { startStaticServer } from './lib/staticServer.mjs';
import { VIEW_CHECKS, showView } from './lib/views.mjs';

const STAND_IN_SHELL = () => {
  window.__shellCalls = { window: [], openFile: [] };
  window.__HADREL__ = {
    invoke: (command) => Promise.reject(`Command ${command} not found`),
    listen: async () => () => {},
    window: async (action) => {
      window.__shellCalls.window.push(action);
    },
    openFile: async (options) => {
      window.__shellCalls.openFile.push(options);
      return '/usr/lib/jvm/java-21/bin/java';
    },
  };
};

describe('page inside a stand-in shell', { skip: !distIsBuilt() && 'ui/dist is missing: run npm run build first' }, () => {
  let server;
  let browser;
  let page;
  const chunkRequests = [];
  const windowCalls = () => page.evaluate(() => window.__shellCalls.window.splice(0));

  before(async () => {
    server = await startStaticServer(DIST_DIR);
    browser = await openBrowser();
    page = browser.page;
    page.on('request', (request) => {
      const name = new URL(request.url()).pathname.split('/').pop() ?? '';
      if (/^(windowControl|dialog)-.*\.js$/.test(name)) chunkRequests.push(name.split('-')[0]);
    });
    await page.addInitScript(STAND_IN_SHELL);
    await page.goto(server.url);
    await page.getByText('v0.1.0 · RELEASE CANDIDATE').waitFor();
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('window control loads on first use; every press on the bar asks for a drag', async () => {
    assert.deepEqual(chunkRequests, []);
    const bar = page.getByRole('banner');
    const box = await bar.boundingBox();
    const emptyX = box.x + box.width * 0.3;
    const midY = box.y + box.height / 2;

    await page.mouse.move(emptyX, midY);
    await page.mouse.down();
    await page.mouse.up();
    await page.mouse.down({ button: 'right' });
    await page.mouse.up({ button: 'right' });
    await page.getByRole('button', { name: 'Свернуть' }).click();
    await page.waitForFunction(() => window.__shellCalls.window.length >= 4);
    assert.deepEqual(await windowCalls(), ['startDragging', 'startDragging', 'startDragging', 'minimize']);
    assert.deepEqual(chunkRequests, ['windowControl']);

    await page.mouse.dblclick(emptyX, midY);
    await page.getByText('Hadrel', { exact: true }).dblclick();
    await page.waitForTimeout(200);
    const calls = await windowCalls();
    assert.deepEqual(calls.filter((action) => action !== 'startDragging'), ['toggleMaximize']);

    await page.getByRole('button', { name: 'Развернуть' }).click();
    await page.getByRole('button', { name: 'Закрыть' }).click();
    await page.waitForFunction(() => window.__shellCalls.window.length >= 4);
    assert.deepEqual(await windowCalls(), ['startDragging', 'toggleMaximize', 'startDragging', 'close']);
  });

  test('"Обзор" opens the native dialog through its lazily loaded piece', async () => {
    await showView(page, VIEW_CHECKS[3]);
    assert.ok(!chunkRequests.includes('dialog'));
    await page.getByRole('radio', { name: /Указать путь/ }).click();
    await page.getByRole('button', { name: /Обзор/ }).click();
    const field = page.getByRole('textbox', { name: 'Путь к java.exe' });
    await page.waitForFunction(() => window.__shellCalls.openFile.length === 1);
    assert.equal(await field.inputValue(), '/usr/lib/jvm/java-21/bin/java');
    assert.deepEqual(await page.evaluate(() => window.__shellCalls.openFile), [{ title: 'Выберите java.exe' }]);
    assert.ok(chunkRequests.includes('dialog'));
  });

  test('failed reads show nothing invented: empty lists, an error toast and one ERROR line each', async () => {
    await showView(page, VIEW_CHECKS[1]);
    assert.equal(await page.getByTestId('instance-card').count(), 0);
    assert.equal(await page.getByRole('combobox', { name: 'Версия Minecraft' }).locator('option').count(), 0);
    await showView(page, VIEW_CHECKS[4]);
    // Text content, not the drawn text: rows are laid out only once they are found in view.
    const rows = await page.getByTestId('log-row').allTextContents();
    assert.equal(rows.length, 6, rows.join('\n'));
    assert.ok(rows.every((row) => row.includes('ERROR') && row.includes('Не удалось загрузить')), rows.join('\n'));
    assert.ok(rows.some((row) => row.includes('Не удалось загрузить список версий: Command list_versions not found')));
    assert.deepEqual(browser.consoleErrors, []);
  });
});
