#!/usr/bin/python3
"""The launcher takes no options: whatever arguments it is started with, it
opens its window as without them, prints no usage text and runs until its
window is closed.

    test_arguments.py --launcher PROGRAM --standin PROGRAM
"""

import unittest

import driver as d

ARGUMENT_LISTS = [
    ['--help'],
    ['-h'],
    ['/?'],
    ['-?'],
    ['--version'],
    ['extra'],
    ['--help', 'extra', '-w640', '-lcastle'],
]


class ArgumentsTest(unittest.TestCase):
    def setUp(self):
        self.game = d.GameFolder(d.PROGRAMS.standin, {'village': None, 'castle': None})
        self.addCleanup(self.game.remove)
        self.screen = d.Screen()
        self.addCleanup(self.screen.close_connection)

    def open_and_close(self, args):
        """Starts the launcher with args, looks at its window, closes it;
        answers what a user would see of it."""
        launcher = d.Launcher(d.PROGRAMS.launcher, self.game, args)
        self.addCleanup(launcher.stop)
        window = self.screen.launcher_window(launcher)
        frame = d.application(launcher)
        seen = {
            'geometry': self.screen.geometry(window),
            'windows': len(self.screen.windows_of(launcher.pid)),
            'resolution': d.text_of(d.labelled(frame, 'Resolution')),
            'map': d.text_of(d.labelled(frame, 'Map')),
            'pages': [tab.name for tab in d.find(frame, 'page tab list')],
        }
        self.assertTrue(launcher.running(), 'the launcher keeps running until it is closed')
        self.screen.close(window)
        self.assertEqual(launcher.wait_exit(), 0)
        out, err = launcher.output()
        self.assertEqual(out, '', 'nothing on standard output')
        self.assertNotIn('usage', err.lower())
        self.assertNotIn('--help', err)
        return seen

    def test_arguments_change_nothing(self):
        plain = self.open_and_close([])
        self.assertEqual(plain['windows'], 1)
        self.assertEqual(plain['resolution'], '1920x1080')
        self.assertEqual(plain['map'], 'village')
        for args in ARGUMENT_LISTS:
            with self.subTest(args=args):
                self.assertEqual(self.open_and_close(args), plain)
        self.assertEqual(self.game.starts(), [], 'no game program started')


if __name__ == '__main__':
    d.main()
