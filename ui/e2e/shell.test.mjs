// The page driven against the real back end: a host process speaking the bridge's line protocol
// stands in for the desktop shell, on a temporary data folder.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { HOST_MISSING, hostAvailable, probeHostCommands, startDeadEndProxy } from './lib/hostProcess.mjs';
import { DIST_DIR, distIsBuilt } from './lib/paths.mjs';
import { eventually, openShellSession } from './lib/shellSession.mjs';
import { startStaticServer } from './lib/staticServer.mjs';
import { SERVED_VERSIONS } from './lib/versionService.mjs';
import { VIEW_CHECKS, showView } from './lib/views.mjs';

const STARTUP_COMMANDS = ['get_system_info', 'list_instances', 'get_profile', 'list_accounts', 'get_settings', 'list_versions'];
const INSTANCE_COMMANDS = ['list_instances', 'create_instance', 'update_instance_version'];
const SETTINGS_COMMANDS = ['get_settings', 'save_settings'];
const ACCOUNT_COMMANDS = ['get_profile', 'list_accounts', 'add_account', 'set_username', 'select_account', 'remove_account'];
const ALL_COMMANDS = [...new Set([...STARTUP_COMMANDS, ...INSTANCE_COMMANDS, ...SETTINGS_COMMANDS, ...ACCOUNT_COMMANDS])];

// A run that names its host (as CTest does through HADREL_HOST) must find it and the built page:
// a wrong path fails instead of skipping every test. Only a bare `npm run e2e` may skip.
if (process.env.HADREL_HOST && !hostAvailable()) throw new Error(`HADREL_HOST names no program: ${process.env.HADREL_HOST}`);
if (process.env.HADREL_HOST && !distIsBuilt()) throw new Error('ui/dist is missing: the page must be built before these tests');
const skip = !distIsBuilt() ? 'ui/dist is missing: run npm run build first' : !hostAvailable() ? HOST_MISSING : false;
if (skip) console.log(`# simulated shell: ${skip}`);

async function readJson(path) {
  return JSON.parse(await readFile(path, 'utf8'));
}

async function instanceFiles(dataDir) {
  const root = join(dataDir, 'instances');
  const records = [];
  for (const entry of await readdir(root, { withFileTypes: true })) {
    if (!entry.isDirectory()) continue;
    try {
      records.push({ folder: entry.name, ...(await readJson(join(root, entry.name, 'instance.json'))) });
    } catch {
      // A folder without a readable instance.json is no instance.
    }
  }
  return records;
}

async function toastSays(page, text) {
  await page.getByRole('status').getByText(text, { exact: true }).waitFor();
}

describe('simulated shell against the test host', { skip }, () => {
  let server;
  let session;
  let served;

  before(async () => {
    server = await startStaticServer(DIST_DIR);
    const probeHome = await mkdtemp(join(tmpdir(), 'hadrel-probe-'));
    const proxy = await startDeadEndProxy();
    try {
      served = await probeHostCommands(ALL_COMMANDS, { dataHome: probeHome, proxyUrl: proxy.url });
    } finally {
      await proxy.close();
      await rm(probeHome, { recursive: true, force: true });
    }
  });
  after(async () => {
    await server?.close();
  });
  afterEach(async () => {
    await session?.close();
    session = null;
  });

  /** Opens a page on a fresh host; a host that lost one of the test's commands fails the test. */
  async function openSession(_t, commands) {
    const missing = commands.filter((cmd) => !served.has(cmd));
    assert.deepEqual(missing, [], `the test host does not serve ${missing.join(', ')}`);
    session = await openShellSession(server);
    await session.open();
    return session;
  }

  test('start-up reads each of the six once and shows what the back end holds', async (t) => {
    if (!(await openSession(t, STARTUP_COMMANDS))) return;
    const { page, host, dataDir } = session;
    await eventually(() => {
      for (const cmd of STARTUP_COMMANDS) assert.equal(host.commandCount(cmd), 1, cmd);
    });
    await page.getByText('Привет, Player').waitFor();
    await page.getByRole('button', { name: /Hadrel Survival/ }).waitFor();
    assert.equal(await page.getByTestId('home-banner').getByRole('heading').innerText(), 'Hadrel Survival');

    const [record] = await instanceFiles(dataDir);
    assert.equal(record.id, 'hadrel-survival');
    const auth = await readJson(join(dataDir, 'auth.json'));
    assert.equal(auth.accounts.length, 1);
    assert.equal(auth.accounts[0].username, 'Player');

    // The version list is the back end's answer, and the console holds no invented lines.
    await showView(page, VIEW_CHECKS[1]);
    const offered = await page.getByRole('combobox', { name: 'Версия Minecraft' }).locator('option').allInnerTexts();
    assert.deepEqual(offered, SERVED_VERSIONS);
    await showView(page, VIEW_CHECKS[4]);
    const rows = await page.getByTestId('log-row').allInnerTexts();
    assert.ok(!rows.some((row) => /Найдена Java 21\.0\.4|Готово к запуску|14:22:0/.test(row)), rows.join('\n'));
    // A marker asked through the page's own bridge: the page's asks reach the host in order, so a
    // second start-up read made by now (a repeated effect, a view that reads again) precedes it.
    await page.evaluate(() => window.__HADREL__.invoke('list_mods', { instanceId: 'hadrel-survival' }).catch(() => null));
    for (const cmd of STARTUP_COMMANDS) assert.equal(host.commandCount(cmd), 1, `${cmd} read twice`);
  });

  test('creates an instance, changes its version, and re-creating the name makes a second instance', async (t) => {
    if (!(await openSession(t, INSTANCE_COMMANDS))) return;
    const { page, dataDir } = session;
    await showView(page, VIEW_CHECKS[1]);
    await page.getByTestId('instance-card').first().waitFor();
    const versionSelect = page.getByRole('combobox', { name: 'Версия Minecraft' });

    await page.getByPlaceholder('Мой мир').fill('  Мой мир  ');
    await versionSelect.selectOption('1.21.4');
    await page.getByRole('button', { name: /Создать/ }).click();
    await toastSays(page, 'Профиль «Мой мир» создан');
    await eventually(async () => assert.equal(await page.getByTestId('instance-card').count(), 2));
    let created = (await instanceFiles(dataDir)).find((entry) => entry.name === 'Мой мир');
    assert.equal(created.version, '1.21.4');

    const card = page.getByTestId('instance-card').filter({ hasText: 'Мой мир' });
    await card.getByRole('combobox', { name: 'Сменить версию профиля' }).selectOption('1.21');
    await toastSays(page, 'Версия профиля изменена: 1.21');
    await eventually(async () => {
      created = (await instanceFiles(dataDir)).find((entry) => entry.name === 'Мой мир');
      assert.equal(created.version, '1.21');
    });

    await page.getByPlaceholder('Мой мир').fill('Мой мир');
    await versionSelect.selectOption('26.1');
    await page.getByRole('button', { name: /Создать/ }).click();
    // The folder of the first "Мой мир" is taken: the second one gets the next free id and the
    // first keeps its record.
    await eventually(async () => {
      const named = (await instanceFiles(dataDir)).filter((entry) => entry.name === 'Мой мир');
      assert.deepEqual(named.map((entry) => [entry.id, entry.version]).sort(), [
        ['Мой_мир', '1.21'],
        ['Мой_мир-2', '26.1'],
      ]);
    });
    await eventually(async () => assert.equal(await page.getByTestId('instance-card').count(), 3));
  });

  test('saved settings come back after a host restart; the token shows only in its masked field', async (t) => {
    if (!(await openSession(t, SETTINGS_COMMANDS))) return;
    const { page, dataDir } = session;
    const token = 'tok-e2e-0123456789';
    await showView(page, VIEW_CHECKS[3]);
    const windowSection = page.getByRole('region', { name: 'Окно игры' });
    await windowSection.getByRole('button', { name: '1080p' }).click();
    await page.getByRole('textbox', { name: 'JVM-аргументы' }).fill('-XX:+UseG1GC -Xms1G');
    await page.getByLabel('Access token').fill(token);
    await page.getByRole('radio', { name: /Указать путь/ }).click();
    await page.getByRole('textbox', { name: 'Путь к java.exe' }).fill('/opt/jdk-21/bin/java');
    await page.getByRole('slider', { name: 'Оперативная память' }).fill('3072');
    await page.getByRole('button', { name: /Сохранить настройки/ }).click();
    await toastSays(page, 'Настройки сохранены');
    await readFile(join(dataDir, 'settings.json'), 'utf8');

    await session.restartHost();
    await eventually(async () => assert.equal(session.host.commandCount('get_settings'), 1));
    await showView(page, VIEW_CHECKS[3]);
    await eventually(async () => {
      assert.equal(await page.getByRole('textbox', { name: 'JVM-аргументы' }).inputValue(), '-XX:+UseG1GC -Xms1G');
    });
    assert.equal(await windowSection.getByRole('button', { name: '1080p' }).getAttribute('aria-pressed'), 'true');
    assert.equal(await page.getByTestId('memory-value').innerText(), '3 GB');
    assert.equal(await page.getByRole('textbox', { name: 'Путь к java.exe' }).inputValue(), '/opt/jdk-21/bin/java');
    const tokenField = page.getByLabel('Access token');
    assert.equal(await tokenField.getAttribute('type'), 'password');
    assert.equal(await tokenField.inputValue(), token);

    await showView(page, VIEW_CHECKS[4]);
    assert.ok(!(await page.locator('body').innerText()).includes(token), 'token shown in clear');
  });

  test('accounts are added, renamed, selected and removed, and auth.json follows', async (t) => {
    if (!(await openSession(t, ACCOUNT_COMMANDS))) return;
    const { page, host, dataDir } = session;
    const authFile = join(dataDir, 'auth.json');
    // Opens the account popover unless it is open already: focus goes back to its button when the
    // add dialog closes, so the second quick Enter above may have opened it.
    const trigger = page.getByRole('button', { name: 'Аккаунт', exact: true });
    const openPopover = async () => {
      if ((await trigger.getAttribute('aria-expanded')) !== 'true') await trigger.click();
    };
    await eventually(() => assert.equal(host.commandCount('list_accounts'), 1));

    await openPopover();
    await page.getByRole('button', { name: /Добавить ник/ }).click();
    const field = page.getByPlaceholder('Player');
    await field.fill('ab');
    await field.press('Enter');
    await toastSays(page, 'Ошибка добавления: Ник должен содержать от 3 до 16 символов');
    assert.ok(await page.getByRole('dialog', { name: 'Добавить аккаунт' }).isVisible());

    await field.fill('Alex');
    await field.press('Enter');
    await field.press('Enter', { timeout: 1000 }).catch(() => {});
    await page.getByRole('dialog', { name: 'Добавить аккаунт' }).waitFor({ state: 'detached' });
    await page.waitForTimeout(300);
    // Two quick Enter presses may send the name twice; the back end refuses the second one as a
    // duplicate nickname, so the store gains a single account.
    const adds = host.commands.filter((c) => c.cmd === 'add_account' && c.args.username === 'Alex').length;
    assert.ok(adds === 1 || adds === 2, `${adds} add_account requests for Alex`);
    let auth = await readJson(authFile);
    const alex = auth.accounts.find((account) => account.username === 'Alex');
    assert.equal(auth.accounts.length, 2);
    assert.equal(auth.activeUuid, alex.uuid);

    await openPopover();
    await page.getByRole('button', { name: 'Изменить ник активного аккаунта' }).click();
    assert.equal(await field.inputValue(), 'Alex');
    await field.fill('Alexey');
    await page.getByRole('button', { name: 'Сохранить' }).click();
    await toastSays(page, 'Ник изменён: Alexey');
    auth = await readJson(authFile);
    assert.equal(auth.accounts.find((account) => account.uuid === alex.uuid).username, 'Alexey');

    await openPopover();
    await page.getByTestId('account-row').filter({ hasText: 'Player' }).getByRole('button').first().click();
    await toastSays(page, 'Аккаунт: Player');
    auth = await readJson(authFile);
    const player = auth.accounts.find((account) => account.username === 'Player');
    assert.equal(auth.activeUuid, player.uuid);

    await openPopover();
    const alexeyRow = page.getByTestId('account-row').filter({ hasText: 'Alexey' });
    await alexeyRow.hover();
    await alexeyRow.getByRole('button', { name: 'Удалить аккаунт' }).click();
    await toastSays(page, 'Аккаунт удалён');
    auth = await readJson(authFile);
    assert.deepEqual(auth.accounts.map((account) => account.username), ['Player']);
    assert.equal(await page.getByTestId('active-username').innerText(), 'Player');
  });
});
