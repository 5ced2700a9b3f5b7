#!/usr/bin/python3
"""Closing the launcher leaves the game programs it started running: a game
program that is still asleep when the window is closed, and writes a lot to
its standard error and output afterwards (into pipes that nobody reads any
more), still runs to its end.

    test_close.py --launcher PROGRAM --standin PROGRAM
"""

import os
import unittest

import driver as d

MEGABYTE = 1 << 20
# Long enough for the launcher to close and end first; the test checks that
# it did.
CHILD_SLEEP_MS = 4000


class CloseTest(unittest.TestCase):
    def test_children_outlive_the_launcher(self):
        game = d.GameFolder(d.PROGRAMS.standin, {'village': None})
        self.addCleanup(game.remove)
        done = os.path.join(game.root, 'done.txt')
        launcher = d.Launcher(d.PROGRAMS.launcher, game, env={
            'MORVANE_STANDIN_STDERR_DELAY_MS': str(CHILD_SLEEP_MS),
            'MORVANE_STANDIN_STDERR_BYTES': str(MEGABYTE),
            'MORVANE_STANDIN_STDOUT_BYTES': str(MEGABYTE),
            'MORVANE_STANDIN_DONE': done,
        })
        self.addCleanup(launcher.stop)
        screen = d.Screen()
        self.addCleanup(screen.close_connection)
        window = screen.launcher_window(launcher)
        frame = d.application(launcher)

        launch = d.find(d.select_page(frame, 'FPS'), 'push button', 'Launch')
        d.press(launch)
        d.press(launch)
        self.assertEqual(len(game.wait_for_starts(2)), 2)

        screen.close(window)
        self.assertEqual(launcher.wait_exit(), 0)
        self.assertFalse(os.path.exists(done),
                         'the game programs ended before the launcher; the test proves nothing')

        d.wait_for('both game programs to end', lambda: not d.processes_in(game.path), 60)
        self.assertTrue(os.path.exists(done), 'the game programs did not run to their end')
        with open(done) as f:
            lines = f.read().splitlines()
        self.assertEqual(len(lines), 2, lines)
        for line in lines:
            self.assertRegex(line, r'^done stderr=\S+/%d stdout=\S+/%d$' % (MEGABYTE, MEGABYTE))

if __name__ == '__main__':
    d.main()
