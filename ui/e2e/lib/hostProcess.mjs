import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { createInterface } from 'node:readline';
import { clearProxyVariables } from './env.mjs';
import { HOST_BINARY } from './paths.mjs';

export function hostAvailable() {
  return existsSync(HOST_BINARY);
}

export const HOST_MISSING =
  `the test host ${HOST_BINARY} does not exist (build it, or point HADREL_HOST at it); ` +
  'the simulated-shell tests are skipped';

/**
 * A loopback port that accepts and at once drops every connection. The host gets it as its proxy,
 * so its requests to public services fail on this machine instead of leaving it.
 */
export async function startDeadEndProxy() {
  const server = createServer((socket) => socket.destroy());
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

/**
 * Starts the test host on a data folder and speaks its line protocol: one JSON invocation per line
 * in, one JSON answer or event per line out.
 */
export async function startHost({ dataHome, proxyUrl, endpointsFile }) {
  const env = clearProxyVariables({ ...process.env });
  env.XDG_DATA_HOME = dataHome;
  for (const name of ['HTTP_PROXY', 'HTTPS_PROXY', 'ALL_PROXY', 'http_proxy', 'https_proxy', 'all_proxy']) {
    env[name] = proxyUrl;
  }
  env.NO_PROXY = env.no_proxy = '127.0.0.1,localhost';

  const args = endpointsFile ? ['--endpoints', endpointsFile] : [];
  const child = spawn(HOST_BINARY, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
  const pending = new Map();
  const eventHandlers = new Set();
  const commands = [];
  const stderr = [];
  let nextId = 1;

  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => stderr.push(chunk));
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  const failPending = (reason) => {
    for (const { reject } of pending.values()) reject(new Error(reason));
    pending.clear();
  };
  exited.then(({ code, signal }) => failPending(`host exited (${code ?? signal}): ${stderr.join('')}`));
  child.once('error', (error) => failPending(`host failed to start: ${error.message}`));

  createInterface({ input: child.stdout }).on('line', (line) => {
    if (line.trim() === '') return;
    let message;
    try {
      message = JSON.parse(line);
    } catch {
      stderr.push(`unreadable host line: ${line}\n`);
      return;
    }
    if (typeof message.event === 'string') {
      for (const handler of eventHandlers) handler(message.event, message.payload);
      return;
    }
    const waiter = pending.get(message.id);
    if (!waiter) return;
    pending.delete(message.id);
    waiter.resolve('error' in message ? { error: message.error } : { ok: message.ok ?? null });
  });

  return {
    commands,
    stderr,
    /** Resolves with {ok: result} or {error: failure}; never rejects on a command failure. */
    invoke(cmd, args = {}) {
      const id = nextId++;
      commands.push({ cmd, args });
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        child.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`);
      });
    },
    onEvent(handler) {
      eventHandlers.add(handler);
      return () => eventHandlers.delete(handler);
    },
    commandCount: (cmd) => commands.filter((entry) => entry.cmd === cmd).length,
    /** Ends standard input (the host finishes running commands and exits), killing it after a grace time. */
    async stop() {
      child.stdin.end();
      const timer = setTimeout(() => child.kill('SIGKILL'), 10_000);
      const result = await exited;
      clearTimeout(timer);
      return result;
    },
  };
}

/**
 * The host's answer for a command it routes but does not provide yet. (An unknown name, "Command x
 * not found", is a fault and is left to fail the tests.)
 */
function isUnservedCommand(failure) {
  return typeof failure === 'string' && /^Command \S+ is not available yet$/.test(failure);
}

/**
 * Which of `commands` the host serves. Each is called once with no arguments on a throw-away data
 * folder: a command that takes arguments is refused before it runs, one that takes none only reads
 * or sets up that folder.
 */
export async function probeHostCommands(commands, { dataHome, proxyUrl }) {
  const host = await startHost({ dataHome, proxyUrl });
  try {
    const answers = await Promise.all(commands.map((cmd) => host.invoke(cmd, {})));
    return new Set(commands.filter((_cmd, i) => !isUnservedCommand(answers[i].error)));
  } finally {
    await host.stop();
  }
}
