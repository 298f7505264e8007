#!/usr/bin/env python3
"""The Windows window program under Wine and Xvfb, against a stand-in WebView2 runtime.

usage: windows_stand_in_runtime_test.py --launcher PATH/hadrel-launcher.exe --runtime FOLDER
                                        --page-dir ui/dist [--wine wine]

FOLDER holds EBWebView/x64/EmbeddedBrowserWebView.dll (tests/shell/webview2/stand_in_runtime.c). The
program is copied under a name of its own into a temporary folder, and the loader's machine policy
points that name (only) at FOLDER, so every other program in the Wine prefix still finds no runtime.
The stand-in records the program's calls and raises the runtime's events over a loopback
connection; the page's side is the program's own bridge script, run in node, whose web messages
the stand-in delivers and whose answers it hands back.

Checked: the start-up on the window's thread; the page's files served byte for byte; the start-up
reads answered although the new document's ContentLoading came after its first message; a call and
an event round trip; foreign navigations, frames and windows refused, a web address the user opened
handed to the system after the event handler returned, a message from a foreign origin refused; the
web view filling the client area at 1240x780 and at the minimum size; a crashed page reloaded; a
crashed browser process followed by a new web view and a new document; a web view that cannot be
made anew ending the program with the fatal report; the page's close ending the program. And
without any runtime and without standard error, the fatal report shown in a message box.
"""

import argparse
import json
import os
import queue
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

START_URL = 'https://app.localhost/'
PROGRAM_NAME = 'hadrel-launcher-stand-in.exe'
POLICY_KEY = r'HKLM\Software\Policies\Microsoft\Edge\WebView2\BrowserExecutableFolder'
STARTUP_READS = ['get_system_info', 'list_instances', 'get_profile', 'list_accounts', 'get_settings', 'list_versions']
FOREIGN_REFUSAL = '{"error":"the launcher answers only its own page"}'

# The page's side: the bridge script (argv[2]) in a document whose web view is this process's
# standard input and output, one JSON object a line.
PAGE = r"""'use strict';
const fs = require('node:fs');
const readline = require('node:readline');
const out = (value) => process.stdout.write(JSON.stringify(value) + '\n');
const listeners = [];
global.window = {
  chrome: { webview: {
    addEventListener: (type, listener) => type === 'message' && listeners.push(listener),
    postMessage: (text) => out({ post: text }),
  } },
};
window.top = window;
let closeNow = null;
readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const command = JSON.parse(line);
  if (command.message !== undefined) listeners.forEach((listener) => listener({ data: command.message }));
  if (command.close && closeNow) closeNow();
});
new Function(fs.readFileSync(process.argv[2], 'utf8'))();
const bridge = window.__HADREL__;
(async () => {
  const startup = {};
  for (const cmd of JSON.parse(process.argv[3])) {
    try {
      const value = await bridge.invoke(cmd);
      startup[cmd] = cmd === 'get_system_info' ? value : 'ok';
    } catch (failure) {
      startup[cmd] = { error: failure };
    }
  }
  out({ startup });
  const event = new Promise((resolve) => bridge.listen('game-log', resolve).then(() => out({ listening: true })));
  await new Promise((resolve) => setTimeout(resolve, 100));
  out({ cancel: await bridge.invoke('cancel_launch') });
  out({ event: await event });
  await new Promise((resolve) => { closeNow = resolve; });
  await bridge.window('close');
  out({ closed: true });
})().catch((failure) => out({ failure: String(failure) }));
"""


def hexed(text):
    return text.encode('utf-8').hex() or '-'


def unhexed(word):
    return b'' if word == '-' else bytes.fromhex(word)


class Failures:
    def __init__(self):
        self.items = []

    def check(self, condition, what):
        print(('ok     ' if condition else 'FAILED ') + what, flush=True)
        if not condition:
            self.items.append(what)
        return condition


class StandIn:
    """The connection to the stand-in runtime inside the program."""

    def __init__(self, listener):
        listener.settimeout(180)
        self.connection, _ = listener.accept()
        self.connection.settimeout(None)
        self.lines = queue.Queue()
        self.calls = []  # every line the stand-in sent, in order
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buffer = b''
        while True:
            try:
                data = self.connection.recv(65536)
            except OSError:
                data = b''
            if not data:
                self.lines.put(None)
                return
            buffer += data
            while b'\n' in buffer:
                line, buffer = buffer.split(b'\n', 1)
                text = line.decode('ascii', errors='replace')
                self.calls.append(text)
                self.lines.put(text)

    def send(self, *words):
        self.connection.sendall((' '.join(words) + '\n').encode('ascii'))

    def wait_for(self, predicate, timeout=60, on_line=None):
        """The first line (from now on) that satisfies the predicate; None on timeout or hang-up."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return None
            if line is None:
                return None
            if on_line:
                on_line(line)
            if predicate(line):
                return line

    def ask(self, *words, answer=None, timeout=60, on_line=None):
        self.send(*words)
        first = answer or words[0]
        return self.wait_for(lambda line: line.split(' ', 1)[0] == first, timeout, on_line)


class Page:
    """One document: the bridge script in node."""

    def __init__(self, script_path):
        page_path = os.path.join(os.path.dirname(script_path), 'page.js')
        with open(page_path, 'w', encoding='utf-8') as f:
            f.write(PAGE)
        self.process = subprocess.Popen(['node', page_path, script_path, json.dumps(STARTUP_READS)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.out = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.out.put(json.loads(line))
        self.out.put(None)

    def tell(self, value):
        self.process.stdin.write(json.dumps(value) + '\n')
        self.process.stdin.flush()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def relay(stand_in, page, until, timeout=90, first_message_loading=False):
    """Carries the page's messages to the program and its answers back until the page says `until`.
    Returns what the page said, keyed by its first key."""
    said = {}
    loading = [first_message_loading]

    def from_stand_in(line):
        words = line.split(' ')
        if words[:2] == ['call', 'PostWebMessageAsString']:
            page.tell({'message': unhexed(words[2]).decode('utf-8')})

    end = time.monotonic() + timeout
    while until not in said and time.monotonic() < end:
        try:
            item = page.out.get(timeout=0.05)
        except queue.Empty:
            item = False
        if item is None:
            break
        if item:
            key = next(iter(item))
            if key == 'post':
                # The new document's ContentLoading may reach the shell after its first message.
                extra = ['loading'] if loading[0] else []
                loading[0] = False
                stand_in.send('message', hexed(START_URL), hexed(item['post']), *extra)
            else:
                said[key] = item[key]
        while True:
            try:
                line = stand_in.lines.get_nowait()
            except queue.Empty:
                break
            if line is None:
                return said
            from_stand_in(line)
    return said


def posted_answers(stand_in, since):
    out = []
    for line in stand_in.calls[since:]:
        words = line.split(' ')
        if words[:2] == ['call', 'PostWebMessageAsString']:
            out.append(json.loads(unhexed(words[2]).decode('utf-8')))
    return out


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        display = f.readline().strip()
    return xvfb, ':' + display


def wine_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def run_program(args, env, program, endpoints, listener):
    proc = subprocess.Popen([args.wine, program, '--endpoints', wine_path(endpoints)], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        stand_in = StandIn(listener)
    except socket.timeout:
        stand_in = None
    return proc, stand_in


def finish(proc, timeout=60):
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        # A process the program left (Wine's own) may still hold its standard streams.
        try:
            out, err = proc.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            err = b''
        return None, err.decode('utf-8', errors='replace')
    return proc.returncode, err.decode('utf-8', errors='replace').replace('\r\n', '\n')


def script_of(stand_in):
    for line in stand_in.calls:
        words = line.split(' ')
        if words[:2] == ['call', 'AddScriptToExecuteOnDocumentCreated']:
            return unhexed(words[2]).decode('utf-8')
    return None


def navigated_to_start(line):
    return line == 'call Navigate ' + hexed(START_URL)


def main_run(args, env, program, endpoints, work, failures):
    """The window's life: start-up, page, bridge, refusals, geometry, crashes, close."""
    listener = socket.create_server(('127.0.0.1', 0))
    env = dict(env, HADREL_STAND_IN_PORT=str(listener.getsockname()[1]))
    proc, stand_in = run_program(args, env, program, endpoints, listener)
    if not failures.check(stand_in is not None, 'the program loaded the stand-in runtime'):
        proc.kill()
        print(finish(proc)[1])
        return
    pages = []
    try:
        failures.check(stand_in.wait_for(navigated_to_start, 120) is not None, 'the program navigated to its page')
        calls = [line.split(' ')[1] for line in stand_in.calls if line.startswith('call ')]
        order = ['CreateEnvironment', 'CreateCoreWebView2Controller', 'get_CoreWebView2', 'AddWebResourceRequestedFilter',
                 'add_WebResourceRequested', 'add_WebMessageReceived', 'add_NavigationStarting', 'add_NewWindowRequested',
                 'AddScriptToExecuteOnDocumentCreated', 'Navigate']
        positions = [calls.index(name) if name in calls else -1 for name in order]
        failures.check(-1 not in positions and positions == sorted(positions), f'start-up in order: {calls}')
        failures.check('put_IsWebMessageEnabled' in calls and 'put_AreDevToolsEnabled' in calls, 'the web view\'s settings set')
        filters = [line for line in stand_in.calls if line.startswith('call AddWebResourceRequestedFilter ')]
        failures.check(filters == ['call AddWebResourceRequestedFilter ' + hexed('https://app.localhost/*') + ' 0'],
                       f'one resource filter, for the page\'s origin: {filters}')

        # The page's files.
        answer = stand_in.ask('navigate', hexed(START_URL), answer='navigation')
        failures.check(answer == f'navigation {hexed(START_URL)} 0', 'the navigation to the page is let through')
        files = sorted(os.path.relpath(os.path.join(d, f), args.page_dir) for d, _, fs in os.walk(args.page_dir) for f in fs)
        served = 0
        for name in files:
            url = START_URL + ('' if name == 'index.html' else name.replace(os.sep, '/'))
            with open(os.path.join(args.page_dir, name), 'rb') as f:
                expected = f.read()
            response = (stand_in.ask('request', hexed(url), answer='response') or '').split(' ')
            if len(response) == 4 and response[1] == '200' and unhexed(response[3]) == expected:
                served += 1
            else:
                failures.check(False, f'{url} served as it is embedded: {response[:3]}')
        failures.check(served == len(files) and served > 0, f'{served} of {len(files)} page files served byte for byte')
        response = (stand_in.ask('request', hexed(START_URL + 'no-such-file.js'), answer='response') or '').split(' ')
        failures.check(response[1:2] == ['404'], f'a missing file is 404: {response[:3]}')

        # The page: the bridge script as the program added it, its first message before ContentLoading.
        script = script_of(stand_in)
        script_path = os.path.join(work, 'bridge.js')
        with open(script_path, 'w', encoding='utf-8') as f:
            f.write(script or '')
        page = Page(script_path)
        pages.append(page)
        said = relay(stand_in, page, 'listening', first_message_loading=True)
        startup = said.get('startup', {})
        failures.check(sorted(startup) == sorted(STARTUP_READS), f'the start-up reads answered: {startup}')
        system = startup.get('get_system_info')
        failures.check(isinstance(system, dict) and system.get('os') == 'windows', f'get_system_info from the Windows back end: {system}')
        said.update(relay(stand_in, page, 'event'))
        failures.check('cancel' in said and said['cancel'] is None, f'a call round-trips: {said.get("cancel", "no answer")}')
        event = said.get('event') or {}
        failures.check(event.get('message') == 'Запуск отменён пользователем', f'an event round-trips: {event}')

        # Foreign origins.
        for command in ('navigate', 'frame-navigate'):
            for url in ('https://example.com/', 'http://app.localhost/', 'https://app.localhost.example.com/'):
                answer = stand_in.ask(command, hexed(url), answer='navigation')
                failures.check(answer == f'navigation {hexed(url)} 1', f'{command} to {url} cancelled')
        answer = stand_in.ask('frame-navigate', hexed(START_URL + 'index.html'), answer='navigation')
        failures.check(answer == f'navigation {hexed(START_URL + "index.html")} 0', 'a frame of the page\'s own origin let through')
        before = len(stand_in.calls)
        answer = stand_in.ask('new-window', hexed('https://example.com/ad'), '0', answer='new-window')
        failures.check(answer == 'new-window 1 0', f'a window the page opened by itself refused: {answer}')
        answer = stand_in.ask('new-window', hexed('https://modrinth.com/mod/sodium'), '1', answer='new-window')
        failures.check(answer == 'new-window 1 0', f'a window the user opened refused as a window: {answer}')
        opened = stand_in.wait_for(lambda line: line.startswith('call ShellExecuteW'), 10)
        # Called inside the handler, its line came before the handler's answer.
        opened = opened or next((line for line in stand_in.calls[before:] if line.startswith('call ShellExecuteW')), None)
        failures.check(opened == 'call ShellExecuteW ' + hexed('https://modrinth.com/mod/sodium') + ' 0',
                       f'the web address goes to the system\'s opener after the event handler returned: {opened}')
        failures.check(not any(line.startswith('call ShellExecuteW ' + hexed('https://example.com/ad')) for line in stand_in.calls[before:]),
                       'the window the page opened by itself goes nowhere')
        before = len(stand_in.calls)
        foreign = json.dumps({'page': 'elsewhere1', 'call': 1, 'message': json.dumps({'kind': 'invoke', 'cmd': 'get_settings', 'args': {}})})
        stand_in.ask('message', hexed('https://example.com/'), hexed(foreign), answer='delivered')
        answers = posted_answers(stand_in, before)
        failures.check(answers == [{'page': 'elsewhere1', 'call': 1, 'answer': FOREIGN_REFUSAL}],
                       f'a message from a foreign origin refused as the GTK window refuses it: {answers}')

        # The web view fills the client area.
        geometry = stand_in.ask('geometry')
        failures.check(geometry == 'geometry 1240 780 0 0 1240 780', f'1240x780 client area, web view on all of it: {geometry}')
        stand_in.ask('resize', '200', '200')
        geometry = stand_in.ask('geometry')
        failures.check(geometry == 'geometry 1024 660 0 0 1024 660', f'at the minimum, 1024x660, web view on all of it: {geometry}')

        # A crashed page is loaded again.
        before = len(stand_in.calls)
        stand_in.ask('render-crash', answer='crashed')
        failures.check(stand_in.wait_for(lambda line: line == 'call Reload', 20) is not None, 'a crashed page is reloaded')

        # A crashed browser process: a new environment and web view in the same window, a new document.
        before = len(stand_in.calls)
        stand_in.ask('crash', answer='crashed')
        failures.check(stand_in.wait_for(navigated_to_start, 60) is not None, 'after a browser crash the page is loaded anew')
        remade = [line.split(' ')[1] for line in stand_in.calls[before:] if line.startswith('call ')]
        failures.check(remade.count('CreateEnvironment') == 1 and remade.count('CreateCoreWebView2Controller') == 1,
                       f'one new environment and one new web view: {remade}')
        page.close()
        page = Page(script_path)
        pages.append(page)
        said = relay(stand_in, page, 'event', first_message_loading=True)
        failures.check(sorted(said.get('startup', {})) == sorted(STARTUP_READS) and said.get('event', {}).get('message'),
                       f'the new document is answered and hears events: {said}')
        failures.check(not any(line.startswith('wrong-thread') for line in stand_in.calls),
                       'every call on the window\'s thread: ' + str([line for line in stand_in.calls if line.startswith('wrong-thread')]))

        # The page closes the window; the program ends.
        page.tell({'close': True})
        relay(stand_in, page, 'closed', timeout=20)
        status, stderr = finish(proc, 60)
        failures.check(status == 0, f'the page\'s close ends the program with 0 (status {status}); standard error:\n{stderr}')
    finally:
        for page in pages:
            page.close()
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        listener.close()


def failed_remake_run(args, env, program, endpoints, failures):
    """A browser crash after which no environment can be made: the fatal report, status 101."""
    listener = socket.create_server(('127.0.0.1', 0))
    env = dict(env, HADREL_STAND_IN_PORT=str(listener.getsockname()[1]))
    proc, stand_in = run_program(args, env, program, endpoints, listener)
    try:
        if not failures.check(stand_in is not None and stand_in.wait_for(navigated_to_start, 120) is not None,
                              'the program started again on the stand-in'):
            return
        stand_in.ask('fail-environments', answer='failing')
        stand_in.ask('crash', answer='crashed')
        status, stderr = finish(proc, 120)
        reports = [line for line in stderr.split('\n') if line.startswith('error while running Hadrel Launcher: ')]
        if not failures.check(status == 101 and len(reports) == 1 and 'cannot create the web view' in reports[0],
                              f'a web view that cannot be made anew ends the program with the report (status {status}): {reports}'):
            return 'hung' if status is None else 'failed'
        return 'passed'
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        listener.close()


def message_box_run(args, env, failures):
    """No runtime and no standard error (a start from Explorer): the report in a message box."""
    # Started through the system's shell (as Explorer starts it) the program has no standard
    # handles at all; start waits for it and passes on its exit status.
    proc = subprocess.Popen([args.wine, 'start', '/wait', '/unix', os.path.abspath(args.launcher)], env=env, cwd='/',
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    found = None
    end = time.monotonic() + 120
    while proc.poll() is None and time.monotonic() < end and not found:
        search = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^Hadrel Launcher$'], env=env,
                                capture_output=True, text=True)
        found = search.stdout.split()
        if not found:
            time.sleep(0.5)
    failures.check(bool(found), 'without a runtime or standard error the report shows in a message box')
    if found:
        texts = subprocess.run(['xdotool', 'getwindowname', found[0]], env=env, capture_output=True, text=True).stdout.strip()
        print(f'message box window {found[0]}: {texts}')
        # No window manager: the box is given the focus directly, then its default button is pressed
        # (failing that, clicked: it is centred at the bottom of the box).
        subprocess.run(['xdotool', 'windowfocus', '--sync', found[0]], env=env, capture_output=True, timeout=10)
        subprocess.run(['xdotool', 'key', 'Return'], env=env, capture_output=True, timeout=10)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            geometry = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', found[0]], env=env, capture_output=True,
                                      text=True).stdout
            at = dict(line.split('=', 1) for line in geometry.split())
            x = int(at['X']) + int(at['WIDTH']) // 2
            y = int(at['Y']) + int(at['HEIGHT']) - 24
            subprocess.run(['xdotool', 'mousemove', '--sync', str(x), str(y), 'click', '1'], env=env, capture_output=True, timeout=10)
    try:
        status = proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        status = proc.wait()
    if found:
        failures.check(status == 101, f'the program exits 101 once the box is closed (status {status})')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--launcher', required=True)
    parser.add_argument('--runtime', required=True)
    parser.add_argument('--page-dir', required=True)
    parser.add_argument('--wine', default='wine')
    args = parser.parse_args()
    failures = Failures()

    env = dict(os.environ, WINEDEBUG='-all')
    for name in ('http_proxy', 'https_proxy', 'HTTP_PROXY', 'HTTPS_PROXY', 'ALL_PROXY', 'all_proxy', 'no_proxy', 'NO_PROXY'):
        env.pop(name, None)
    xvfb, display = start_xvfb()
    env['DISPLAY'] = display
    work = tempfile.mkdtemp(prefix='hadrel-stand-in-runtime-')
    program = os.path.join(work, PROGRAM_NAME)
    # A throwaway Wine prefix of the test's own, with its own wineserver: the window's desktop is
    # this Xvfb's screen (a wineserver started without a display gives every program a 1024x768
    # screen), and the runtime registered here exists nowhere else.
    env['WINEPREFIX'] = os.path.join(work, 'wine')
    env.setdefault('WINEDLLOVERRIDES', 'mscoree,mshtml=')
    policy_set = False
    try:
        # Made without a display (no window of Wine's own), then left to end, so that the first
        # program started starts the prefix's wineserver and desktop on the display.
        quiet = {name: value for name, value in env.items() if name != 'DISPLAY'}
        subprocess.run(['wineboot', '-i'], env=quiet, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=300)
        subprocess.run(['wineserver', '-w'], env=quiet, timeout=300)
        folder = os.path.dirname(os.path.abspath(args.launcher))
        shutil.copy(args.launcher, program)
        shutil.copy(os.path.join(folder, 'WebView2Loader.dll'), work)
        endpoints = os.path.join(work, 'endpoints.json')
        with open(endpoints, 'w') as f:
            # Every outside service at a closed loopback port: the reads answer with their errors at once.
            json.dump({name: 'http://127.0.0.1:9' for name in ('gameMeta', 'gameAssets', 'jdk', 'vcRedist', 'fabricMeta',
                                                                'forgeMaven', 'neoforgeMaven', 'modrinthApi')}, f)
        # The runtime for this program's name only.
        subprocess.run([args.wine, 'reg', 'add', POLICY_KEY, '/v', PROGRAM_NAME, '/t', 'REG_SZ', '/d', wine_path(args.runtime), '/f'],
                       env=env, check=True, capture_output=True)
        policy_set = True
        main_run(args, env, program, endpoints, work, failures)
        # Once in a long while a Wine program does not end (seen once here): a run whose program
        # hung is reported and made once more, so only a program that hangs every time fails.
        if failed_remake_run(args, env, program, endpoints, failures) == 'hung':
            print('the program did not end after the failed remake; its run is made once more', flush=True)
            failures.items.pop()
            subprocess.run(['wineserver', '-k'], env=env, capture_output=True)
            subprocess.run(['wineserver', '-w'], env=env, capture_output=True, timeout=60)
            failed_remake_run(args, env, program, endpoints, failures)
        message_box_run(args, env, failures)
    finally:
        if policy_set:
            subprocess.run([args.wine, 'reg', 'delete', POLICY_KEY, '/v', PROGRAM_NAME, '/f'], env=env, capture_output=True)
        subprocess.run(['wineserver', '-k'], env=env, capture_output=True)
        subprocess.run(['wineserver', '-w'], env=env, capture_output=True, timeout=60)
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    if failures.items:
        print(f'{len(failures.items)} check(s) failed', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
