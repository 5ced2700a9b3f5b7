#!/usr/bin/python3
"""The launcher as a user drives it: read the defaults, pick a map, press
"Launch" on the "FPS", "Server" and "Client" pages, and check the arguments
the game program receives.

    test_launch.py --launcher PROGRAM --standin PROGRAM
"""

import unittest

import driver as d

GREEN = (0, 160, 0)
BLUE = (0, 0, 200)

# The settings every start carries, with the 1920 x 1080 screen.
SETTINGS = ['-r', '-w1920', '-h1080', '-f1', '-v0']


def near(colour, wanted):
    return all(abs(a - b) <= 8 for a, b in zip(colour, wanted))


class LaunchTest(unittest.TestCase):
    def setUp(self):
        self.game = d.GameFolder(d.PROGRAMS.standin, {'village': GREEN, 'castle': None, 'my map': BLUE})
        self.addCleanup(self.game.remove)
        self.launcher = d.Launcher(d.PROGRAMS.launcher, self.game)
        self.addCleanup(self.launcher.stop)
        self.frame = d.application(self.launcher)
        self.screen = d.Screen()
        self.addCleanup(self.screen.close_connection)

    def preview_colour(self):
        x, y, width, height = d.extents(d.find(self.frame, 'icon'))
        return self.screen.pixel(x + width // 2, y + height // 2)

    def check_start(self, count, expected):
        starts = self.game.wait_for_starts(count)
        self.assertEqual(len(starts), count, 'one press, one start')
        self.assertEqual(starts[-1][0], 'bin/morvane.exe')
        self.assertEqual(starts[-1][1:], expected)

    def test_defaults_map_and_three_launches(self):
        frame = self.frame
        with self.subTest('defaults'):
            self.assertEqual(d.text_of(d.labelled(frame, 'Resolution')), '1920x1080')
            self.assertEqual(d.text_of(d.labelled(frame, 'Shaders')), 'Low')
            self.assertEqual(d.text_of(d.labelled(frame, 'VSync')), 'Off')
            self.assertEqual(d.text_of(d.labelled(frame, 'Map')), 'village')
            self.assertEqual(sorted(d.choices(d.labelled(frame, 'Map'))), ['castle', 'my map', 'village'])
            self.assertEqual([tab.name for tab in d.find(frame, 'page tab list')],
                             ['FPS', 'KDR', 'Movie Tessiv', 'Server', 'Client'])
            d.wait_for('the village preview', lambda: near(self.preview_colour(), GREEN), 10)

        # A map picked from the list: its preview shows, and its name goes
        # into the command line without quotes, so the game program gets it
        # in two pieces.
        d.choose(d.labelled(frame, 'Map'), 'my map')
        d.wait_for('the preview of "my map"', lambda: near(self.preview_colour(), BLUE), 10)
        d.press(d.find(d.select_page(frame, 'FPS'), 'push button', 'Launch'))
        self.check_start(1, SETTINGS + ['-lmy', 'map', '-gfps'])

        page = d.select_page(frame, 'Server')
        self.assertEqual(d.text_of(d.labelled(page, 'Server Name')), 'Morvane Server')
        self.assertEqual(d.labelled(page, 'Server Password').getRoleName(), 'password text')
        d.type_text(d.labelled(page, 'Server Name'), 'My Server')
        d.type_text(d.labelled(page, 'Server Password'), 'secret')
        d.choose(d.labelled(page, 'Dedicated'), 'Y')
        d.press(d.find(page, 'push button', 'Launch'))
        self.check_start(2, SETTINGS + ['-lmy', 'map', '-nMy Server', '-psecret', '-c12', '-o0', '-d', '-gfps'])

        page = d.select_page(frame, 'Client')
        self.assertEqual(d.text_of(d.labelled(page, 'IP Address')), '192.168.1.10')
        self.assertEqual(d.labelled(page, 'Password').getRoleName(), 'password text')
        d.press(d.find(page, 'push button', 'Launch'))
        self.check_start(3, SETTINGS + ['-gfps', '-xsleep 1000 [ connect 192.168.1.10 ][ setmaster ]'])

        # Nothing was written to the game program's standard error, so no
        # message box; the launcher goes on running with its one window.
        self.assertTrue(self.launcher.running())
        self.assertEqual([child.name for child in d.fresh(frame.parent) if child is not None], [d.TITLE])


if __name__ == '__main__':
    d.main()
