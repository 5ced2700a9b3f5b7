#!/usr/bin/python3
"""Pictures of the launcher window for a person to look at: opens the
launcher in a small game folder, brings the pages "FPS", "Server" and
"Client" to the front in turn through their tabs, and saves a picture of the
window with each (fps.png, server.png, client.png) in the given folder.

    screenshots.py --launcher PROGRAM --standin PROGRAM --out FOLDER

Needs DISPLAY and ImageMagick's import. Ends with status 1 if a page cannot
be brought to the front or its picture not taken.
"""

import argparse
import os
import subprocess
import sys
import time

import driver as d

PAGES = ['FPS', 'Server', 'Client']


def settled(screen, geometry, limit=10.0):
    """Waits until the window's picture stays the same for a moment, so
    that a page just brought to the front is drawn; answers the picture."""
    previous = None
    end = time.monotonic() + limit
    while time.monotonic() < end:
        current = screen.grab(*geometry)
        if current == previous:
            return current
        previous = current
        time.sleep(0.2)
    raise d.Timeout('the window kept changing for %.0f s' % limit)


def take(launcher_program, standin, out):
    os.makedirs(out, exist_ok=True)
    game = d.GameFolder(standin, {'village': (70, 120, 60), 'castle': None, 'my map': None})
    launcher = d.Launcher(launcher_program, game)
    screen = d.Screen()
    try:
        window = screen.launcher_window(launcher)
        frame = d.application(launcher)
        geometry = screen.geometry(window)
        pictures = []
        for label in PAGES:
            page = d.select_page(frame, label)
            d.wait_for('the "Launch" button of "%s"' % label,
                       lambda: d.showing(d.find(page, 'push button', 'Launch')), 10)
            picture = settled(screen, geometry)
            if picture in pictures:
                raise AssertionError('the page "%s" looks like one before it' % label)
            pictures.append(picture)
            x, y, width, height = geometry
            path = os.path.join(out, label.lower() + '.png')
            subprocess.run(['import', '-window', 'root', '-crop', '%dx%d+%d+%d' % (width, height, x, y),
                            '+repage', path], check=True)
            print('%s: page "%s", window %dx%d at %d,%d' % (path, label, width, height, x, y))
    finally:
        screen.close_connection()
        launcher.stop()
        game.remove()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--launcher', required=True)
    parser.add_argument('--standin', required=True)
    parser.add_argument('--out', required=True)
    options = parser.parse_args()
    try:
        take(options.launcher, options.standin, options.out)
    except AssertionError as error:
        print('screenshots: %s' % error, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
