#!/usr/bin/env python3
"""The Windows program under Wine, where no WebView2 runtime is installed.

usage: windows_launcher_test.py --launcher PATH/hadrel-launcher.exe [--wine wine]

The program is a GUI program carrying its icon, its version resource and its manifest, with the
WebView2 loader beside it. Started, it loads the loader, finds no runtime, writes the fatal report
on standard error and exits 101 without opening a window. Nothing else of the window can run here.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
REPORT = ("error while running Hadrel Launcher: cannot create the web view: "
          "the WebView2 runtime is not installed (HRESULT 0x80070002)")
FATAL_STATUS = 101


class PeFile:
    """The few parts of a PE image the checks need: the subsystem and the resources by type."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from('<I', data, 0x3C)[0]
        if data[pe:pe + 4] != b'PE\0\0':
            raise ValueError('not a PE image')
        optional = pe + 24
        if struct.unpack_from('<H', data, optional)[0] != 0x20B:
            raise ValueError('not a 64-bit image')
        self.subsystem = struct.unpack_from('<H', data, optional + 68)[0]
        resource_rva = struct.unpack_from('<I', data, optional + 112 + 2 * 8)[0]
        sections = optional + struct.unpack_from('<H', data, pe + 20)[0]
        self.sections = []
        for i in range(struct.unpack_from('<H', data, pe + 6)[0]):
            _, vsize, rva, rawsize, rawptr = struct.unpack_from('<8sIIII', data, sections + 40 * i)
            self.sections.append((rva, max(vsize, rawsize), rawptr))
        self.resource_base = self.offset(resource_rva) if resource_rva else None
        self.import_rva = struct.unpack_from('<I', data, optional + 112 + 1 * 8)[0]

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f'rva {rva:#x} is in no section')

    def entries(self, directory):
        named, numbered = struct.unpack_from('<HH', self.data, directory + 12)
        for i in range(named + numbered):
            ident, target = struct.unpack_from('<II', self.data, directory + 16 + 8 * i)
            yield ident, target

    def text_at(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b'\0', start)].decode('ascii')

    def imports(self):
        """The functions imported by name, as {DLL name in lower case: set of names}."""
        out = {}
        at = self.offset(self.import_rva) if self.import_rva else None
        while at is not None:
            names_rva, _, _, name_rva, slots_rva = struct.unpack_from('<IIIII', self.data, at)
            if not name_rva:
                break
            names = out.setdefault(self.text_at(name_rva).lower(), set())
            thunk = self.offset(names_rva or slots_rva)
            while True:
                entry = struct.unpack_from('<Q', self.data, thunk)[0]
                if not entry:
                    break
                if not entry & (1 << 63):
                    names.add(self.text_at((entry & 0x7FFFFFFF) + 2))
                thunk += 8
            at += 20
        return out

    def resources(self, kind):
        """The data of every resource of that type (all names, all languages)."""
        if self.resource_base is None:
            return []
        out = []
        for ident, target in self.entries(self.resource_base):
            if ident != kind or not target & 0x80000000:
                continue
            stack = [self.resource_base + (target & 0x7FFFFFFF)]
            while stack:
                for _, child in self.entries(stack.pop()):
                    if child & 0x80000000:
                        stack.append(self.resource_base + (child & 0x7FFFFFFF))
                    else:
                        rva, size = struct.unpack_from('<II', self.data, self.resource_base + child)
                        out.append(self.data[self.offset(rva):self.offset(rva) + size])
        return out


def version_strings(blob):
    """The StringFileInfo values of a version resource, as {name: value}."""
    text = blob.decode('utf-16-le', errors='replace')
    out = {}
    for name in ('CompanyName', 'FileDescription', 'FileVersion', 'ProductName', 'ProductVersion', 'OriginalFilename'):
        at = text.find(name + '\0')
        if at < 0:
            continue
        rest = text[at + len(name) + 1:].lstrip('\0')
        out[name] = rest.split('\0', 1)[0]
    return out


def check(condition, what, failures):
    print(('ok     ' if condition else 'FAILED ') + what)
    if not condition:
        failures.append(what)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--launcher', required=True)
    parser.add_argument('--wine', default='wine')
    args = parser.parse_args()
    failures = []

    with open(args.launcher, 'rb') as f:
        image = PeFile(f.read())
    check(image.subsystem == 2, 'a GUI program (no console window)', failures)
    check(len(image.resources(RT_GROUP_ICON)) == 1 and len(image.resources(RT_ICON)) >= 4, 'the application icon', failures)
    versions = image.resources(RT_VERSION)
    strings = version_strings(versions[0]) if versions else {}
    fixed = versions[0][versions[0].find(b'\xbd\x04\xef\xfe'):] if versions else b''
    file_version = struct.unpack_from('<HHHH', fixed, 8) if len(fixed) >= 24 else None
    check(strings.get('ProductName') == 'Hadrel Launcher' and strings.get('CompanyName') == 'hadrel'
          and strings.get('FileVersion') == '0.1.0' and strings.get('ProductVersion') == '0.1.0'
          and file_version == (1, 0, 0, 0), f'the version resource {strings} {file_version}', failures)
    manifests = image.resources(RT_MANIFEST)
    manifest = manifests[0].decode('utf-8', errors='replace') if manifests else ''
    check('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' in ' '.join(manifest.split()),
          'the manifest asks for common controls 6.0.0.0', failures)
    check('PerMonitorV2' in manifest, 'the manifest declares per-monitor DPI awareness', failures)
    # Windows 10 before 1607 (1703 for the first) lacks these: imported, they would stop the program
    # from starting there at all.
    late = {'SetProcessDpiAwarenessContext', 'GetDpiForSystem', 'GetDpiForWindow', 'GetSystemMetricsForDpi'}
    imported = image.imports()
    check(bool(imported.get('user32.dll')) and not late & imported['user32.dll'],
          f'no late DPI function imported: {sorted(late & imported.get("user32.dll", set()))}', failures)
    folder = os.path.dirname(os.path.abspath(args.launcher))
    check(os.path.isfile(os.path.join(folder, 'WebView2Loader.dll')), 'WebView2Loader.dll beside the program', failures)

    env = dict(os.environ, WINEDEBUG='-all')
    for name in ('http_proxy', 'https_proxy', 'HTTP_PROXY', 'HTTPS_PROXY', 'ALL_PROXY', 'all_proxy'):
        env.pop(name, None)
    # Started from another folder: the loader is found beside the program, not in the current one.
    # Its standard error goes to a file and the test waits for the program itself: Wine's own
    # services, started by the program's start where the prefix's wineserver is not running yet,
    # inherit its standard streams and keep them open long after it ended. A prefix made on this
    # first start takes its time.
    with tempfile.TemporaryFile() as errors:
        program = subprocess.Popen([args.wine, os.path.abspath(args.launcher)], cwd='/', env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
        try:
            status = program.wait(timeout=300)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
            status = None
        errors.seek(0)
        stderr = errors.read().decode('utf-8', errors='replace').replace('\r\n', '\n')
    if status is None:
        check(False, f'the program ended; its standard error so far:\n{stderr}', failures)
        print(f'{len(failures)} check(s) failed', file=sys.stderr)
        return 1
    lines = [line for line in stderr.split('\n') if line.startswith('error while running')]
    print(f'exit status {status}; standard error:\n{stderr}')
    check(status == FATAL_STATUS, f'exit status {FATAL_STATUS} without a runtime', failures)
    check(lines == [REPORT], 'the fatal report names the missing runtime', failures)
    # A missing runtime is no failure that a new environment could mend: the report comes at once.
    retries = [line for line in stderr.split('\n') if 'trying once more' in line]
    check(not retries, f'a missing runtime goes to the report at once, without another try: {retries}', failures)

    if failures:
        print(f'{len(failures)} check(s) failed', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
