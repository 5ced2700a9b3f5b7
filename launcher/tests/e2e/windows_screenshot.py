#!/usr/bin/python3
"""The Windows launcher under Wine, as a user first sees it: opens
launcher.exe in a copy of the demo game folder (the Windows stand-in as its
game program), checks that its window comes up with the preview of the
default map, saves a picture of the window for a person to look at, presses
the "FPS" page's Launch button with the keyboard, checks what the stand-in
received, and closes the window as its close box does.

    windows_screenshot.py --launcher launcher.exe --standin morvane_standin.exe
                          --demo DEMO_FOLDER --out PICTURE.png
                          --wine LOADER --prefix WINEPREFIX

Needs DISPLAY (a 1920 x 1080 screen) and ImageMagick's import.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK
from Xlib.ext import xtest

import driver as d

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'standin'))
import record  # noqa: E402


def launcher_window(screen):
    for window in screen.root.query_tree().children:
        try:
            if window.get_wm_name() == d.TITLE and \
                    window.get_attributes().map_state == X.IsViewable:
                return window
        except Exception:
            continue
    return None


def press_key(screen, name):
    code = screen.display.keysym_to_keycode(XK.string_to_keysym(name))
    xtest.fake_input(screen.display, X.KeyPress, code)
    xtest.fake_input(screen.display, X.KeyRelease, code)
    screen.display.sync()


def main():
    parser = argparse.ArgumentParser()
    for name in ('launcher', 'standin', 'demo', 'out', 'wine', 'prefix'):
        parser.add_argument('--' + name, required=True)
    args = parser.parse_args()

    game = tempfile.mkdtemp(prefix='launcher-windows-')
    shutil.rmtree(game)
    shutil.copytree(args.demo, game)
    os.makedirs(os.path.join(game, 'bin'))
    shutil.copy(args.standin, os.path.join(game, 'bin', 'morvane.exe'))
    record_file = os.path.join(game, 'morvane-args.txt')

    env = dict(os.environ, WINEPREFIX=args.prefix, WINEDEBUG='-all')
    log = open(os.path.join(game, 'wine.log'), 'wb')
    wine = subprocess.Popen([args.wine, args.launcher], cwd=game, env=env,
                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    screen = d.Screen()
    try:
        window = d.wait_for('the window "%s"' % d.TITLE, lambda: launcher_window(screen), 60)
        x, y, width, height = screen.geometry(window)
        print('window at %d,%d, %d x %d' % (x, y, width, height))

        # The default map's preview (a picture of green fields) is drawn.
        def drawn():
            pixels = screen.grab(x, y, width, height)
            greens = sum(1 for i in range(0, len(pixels), 4)
                         if pixels[i + 1] > 110 and pixels[i] < 110 and pixels[i + 2] < 90)
            return greens > 100
        d.wait_for('the preview of the default map', drawn, 30)
        time.sleep(0.5)
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        subprocess.run(['import', '-window', 'root', '-crop', '%dx%d+%d+%d' % (width, height, x, y),
                        '+repage', args.out], check=True)
        print('picture saved in', args.out)

        # The resolution box has the focus when the window opens; Tab moves
        # on in the window's order until the FPS page's button is reached.
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        screen.display.sync()
        for _ in range(12):
            press_key(screen, 'Tab')
            press_key(screen, 'space')
            end = time.monotonic() + 1.0
            while time.monotonic() < end and not os.path.exists(record_file):
                time.sleep(0.05)
            if os.path.exists(record_file):
                break
        d.wait_for('the stand-in to be started', lambda: os.path.exists(record_file), 10)
        started = record.read_records(record_file)
        got = [a.decode() for a in started[0][1:]]
        want = ['-r', '-w1920', '-h1080', '-f1', '-v0', '-lvillage', '-gfps']
        if got != want:
            raise AssertionError('the stand-in got %r, not %r' % (got, want))
        print('the stand-in got', ' '.join(got))

        screen.close(window)
        d.wait_for('the launcher to end', lambda: wine.poll() is not None, 60)
        if wine.returncode != 0:
            raise AssertionError('launcher.exe ended with %d' % wine.returncode)
    finally:
        if wine.poll() is None:
            wine.kill()
        screen.close_connection()
        log.close()
        shutil.rmtree(game, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
