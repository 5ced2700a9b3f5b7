"""Drives the built launcher program from outside its process, as a user
would: a temporary game folder, the launcher started in it, its controls
reached through the desktop's accessibility interface (AT-SPI) and its
window through the X server.

Needs DISPLAY (the test scripts run under a virtual screen) and Debian's
python3-pyatspi and python3-xlib. Importing this module makes sure the
program runs inside a D-Bus session of its own: if it does not yet, the
program starts itself again under dbus-run-session, which also starts the
accessibility bus and registry on demand.
"""

import os
import sys

_OWN_BUS = 'MORVANE_E2E_OWN_BUS'
if os.environ.get(_OWN_BUS) != '1':
    os.environ[_OWN_BUS] = '1'
    os.execvp('dbus-run-session', ['dbus-run-session', '--', sys.executable] + sys.argv)

import argparse
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest
import warnings
import zlib

import pyatspi
from Xlib import X, Xatom, display as xdisplay
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'standin'))
import record  # noqa: E402  (the stand-in's record reader)

TITLE = 'Morvane Launcher'

# Every wait polls this often, up to its own limit.
POLL_SECONDS = 0.05


class Timeout(AssertionError):
    pass


def wait_for(what, probe, limit=30.0):
    """Polls probe() until it gives a true value, which it returns; fails
    after limit seconds, naming what it waited for."""
    end = time.monotonic() + limit
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Timeout('waited %.0f s for %s' % (limit, what))
        time.sleep(POLL_SECONDS)


# --- The game folder -------------------------------------------------------

def png(width, height, rgb):
    """A PNG picture of one colour."""
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data
                + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))
    row = b'\0' + bytes(rgb) * width
    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(row * height))
            + chunk(b'IEND', b''))


class GameFolder:
    """A temporary game installation: packages/base with the given maps
    (name -> preview colour or None) and the stand-in game program at
    bin/morvane.exe, recording into record.txt beside the folder."""

    def __init__(self, standin, maps):
        self.root = tempfile.mkdtemp(prefix='morvane-e2e-')
        self.path = os.path.join(self.root, 'game')
        self.record = os.path.join(self.root, 'record.txt')
        base = os.path.join(self.path, 'packages', 'base')
        os.makedirs(base)
        for name, colour in maps.items():
            open(os.path.join(base, name + '.ogz'), 'wb').close()
            if colour is not None:
                with open(os.path.join(base, name + '.png'), 'wb') as f:
                    f.write(png(16, 16, colour))
        os.makedirs(os.path.join(self.path, 'bin'))
        self.program = os.path.join(self.path, 'bin', 'morvane.exe')
        shutil.copyfile(standin, self.program)
        os.chmod(self.program, 0o755)

    def starts(self):
        """The argument lists of every start of the stand-in so far, as texts."""
        if not os.path.exists(self.record):
            return []
        return [[a.decode('latin-1') for a in args] for args in record.read_records(self.record)]

    def wait_for_starts(self, count, limit=30.0):
        def probe():
            # A block is complete once its "end" line is there; a half-written
            # file fails to parse and is read again.
            try:
                starts = self.starts()
            except ValueError:
                return None
            return starts if len(starts) >= count else None
        return wait_for('%d start(s) of the game program' % count, probe, limit)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


# --- The launcher process ----------------------------------------------------

class Launcher:
    """The built launcher running in a game folder, its output kept in files."""

    def __init__(self, program, game, args=(), env=None):
        self.game = game
        environment = dict(os.environ)
        # The accessibility bridge loads unless this is set.
        environment.pop('NO_AT_BRIDGE', None)
        # The toolkit keeps allocations until exit; leaks are not the launcher's.
        environment['ASAN_OPTIONS'] = 'detect_leaks=0'
        environment['MORVANE_STANDIN_RECORD'] = game.record
        environment.update(env or {})
        self.stdout_path = os.path.join(game.root, 'launcher.out')
        self.stderr_path = os.path.join(game.root, 'launcher.err')
        with open(self.stdout_path, 'wb') as out, open(self.stderr_path, 'wb') as err:
            self.process = subprocess.Popen([program] + list(args), cwd=game.path, env=environment,
                                            stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def output(self):
        with open(self.stdout_path, 'rb') as out, open(self.stderr_path, 'rb') as err:
            return out.read().decode('utf-8', 'replace'), err.read().decode('utf-8', 'replace')

    def wait_exit(self, limit=30.0):
        wait_for('the launcher to end', lambda: not self.running(), limit)
        return self.process.returncode

    def stop(self):
        """Ends the launcher if it still runs, and every game program it left
        running in the game folder."""
        if self.running():
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for pid in processes_in(self.game.path):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def processes_in(folder):
    """The processes of this user whose current directory is folder."""
    found = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            if os.path.samefile(os.readlink('/proc/%s/cwd' % entry), folder):
                found.append(int(entry))
        except OSError:
            pass
    return found


# --- The window on the X server ------------------------------------------------

class Screen:
    def __init__(self):
        self.display = xdisplay.Display()
        self.root = self.display.screen().root
        self._atoms = {}

    def close_connection(self):
        self.display.close()

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self.display.intern_atom(name)
        return self._atoms[name]

    def windows_of(self, pid):
        """Top-level windows of process pid, titled TITLE and shown."""
        found = []
        for window in self.root.query_tree().children:
            try:
                prop = window.get_full_property(self.atom('_NET_WM_PID'), Xatom.CARDINAL)
                if not prop or prop.value[0] != pid:
                    continue
                name = window.get_full_property(self.atom('_NET_WM_NAME'),
                                                self.atom('UTF8_STRING'))
                title = name.value.decode('utf-8') if name else window.get_wm_name()
                if title == TITLE and window.get_attributes().map_state == X.IsViewable:
                    found.append(window)
            except Exception:  # a window that went away meanwhile
                continue
        return found

    def launcher_window(self, launcher, limit=30.0):
        def probe():
            if not launcher.running():
                raise AssertionError('the launcher ended; its output: %r' % (launcher.output(),))
            windows = self.windows_of(launcher.pid)
            return windows[0] if windows else None
        return wait_for('the window "%s"' % TITLE, probe, limit)

    def geometry(self, window):
        """x, y, width, height of the window on the screen."""
        g = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return (-origin.x, -origin.y, g.width, g.height)

    def close(self, window):
        """What the close box does: the window manager's request to close."""
        message = xevent.ClientMessage(
            window=window, client_type=self.atom('WM_PROTOCOLS'),
            data=(32, [self.atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.display.flush()

    def click(self, x, y):
        """A real click of the pointer's first button at a point of the
        screen, as a user's hand makes it."""
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.display, X.ButtonPress, 1)
        xtest.fake_input(self.display, X.ButtonRelease, 1)
        self.display.sync()

    def pixel(self, x, y):
        """The colour at a point of the screen as (r, g, b)."""
        image = self.root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF)
        b, g, r = image.data[0], image.data[1], image.data[2]
        return (r, g, b)

    def grab(self, x, y, width, height):
        return self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data


# --- The controls through AT-SPI ---------------------------------------------------

def application(launcher, limit=30.0):
    """The launcher's accessible application, once its window is there."""
    def probe():
        if not launcher.running():
            raise AssertionError('the launcher ended; its output: %r' % (launcher.output(),))
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == launcher.pid:
                    for child in app:
                        if child.getRoleName() == 'frame' and child.name == TITLE:
                            return child
            except Exception:  # an application that went away meanwhile
                continue
        return None
    return wait_for('the launcher on the accessibility bus', probe, limit)


def fresh(accessible):
    """Forgets what the accessibility library cached of a part of the window,
    so the next reads ask the launcher."""
    accessible.clear_cache()
    return accessible


def descendants(accessible):
    for child in accessible:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(accessible, role, name=None):
    for node in descendants(accessible):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    raise AssertionError('no %s %r in the window' % (role, name))


def labelled(accessible, label):
    """The control of the labelled box label: the box is a panel named after
    its label, and its control is the box's next sibling."""
    box = find(accessible, 'panel', label)
    parent = box.parent
    return parent.getChildAtIndex(box.getIndexInParent() + 1)


def showing(accessible):
    return fresh(accessible).getState().contains(pyatspi.STATE_SHOWING)


def text_of(accessible):
    """The text of a text field or of a combo box's entry."""
    if accessible.getRoleName() == 'combo box':
        accessible = find(accessible, 'text')
    text = fresh(accessible).queryText()
    return text.getText(0, -1)


def choices(combo):
    return [item.name for item in find(combo, 'menu')]


def choose(combo, item):
    """Selects an item of a combo box as its list does."""
    names = choices(combo)
    if item not in names:
        raise AssertionError('%r is not among the choices %r' % (item, names))
    combo.querySelection().selectChild(names.index(item))
    wait_for('%r to be chosen' % item, lambda: fresh(combo).name == item, 10)


def type_text(field, text):
    field.queryEditableText().setTextContents(text)


def press(button):
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index('click'))


def select_page(frame, label):
    """Brings a page of the notebook to the front through its tab; answers
    the page's panel once it shows."""
    tabs = find(frame, 'page tab list')
    names = [tab.name for tab in tabs]
    tabs.querySelection().selectChild(names.index(label))
    tab = tabs.getChildAtIndex(names.index(label))
    page = tab.getChildAtIndex(0)
    wait_for('the page "%s" to show' % label, lambda: showing(page), 10)
    return page


def extents(accessible):
    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def click(screen, accessible):
    """Clicks the middle of a control with the pointer: unlike an
    accessibility action, this returns while a modal box that the click
    opens is showing."""
    x, y, width, height = extents(accessible)
    screen.click(x + width // 2, y + height // 2)


def top_levels(launcher):
    """The launcher's top-level windows on the accessibility bus, as
    (role, name) with the accessible: its frame and any box it shows."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == launcher.pid:
                return [child for child in fresh(app) if child is not None]
        except Exception:  # an application that went away meanwhile
            continue
    return []


def texts(accessible):
    """Every name and every label's text in a part of the window."""
    found = []
    for node in [accessible] + list(descendants(accessible)):
        if node.name:
            found.append(node.name)
        if node.getRoleName() == 'label':
            try:
                found.append(node.queryText().getText(0, -1))
            except NotImplementedError:
                pass
    return found


# The programs under test, from the test script's command line.
PROGRAMS = None


def main():
    """A test script's main: takes --launcher PROGRAM and --standin PROGRAM
    into PROGRAMS and hands the rest to unittest, without the accessibility
    library's own deprecation warnings."""
    global PROGRAMS
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument('--launcher', required=True)
    parser.add_argument('--standin', required=True)
    PROGRAMS, rest = parser.parse_known_args(sys.argv[1:])
    warnings.simplefilter('default')
    warnings.filterwarnings('ignore', category=DeprecationWarning, module=r'pyatspi(\.|$)')
    unittest.main(module='__main__', argv=[sys.argv[0]] + rest, verbosity=2, warnings=False)
