#!/usr/bin/python3
"""A game program that cannot run, as a user meets it: a script saved on
Windows (its "#!" line ends in CR LF) in place of bin/morvane.exe. Pressing
"Launch" on the "Server" page with a password typed shows the toolkit's
error report at once, with the password masked, and no "Message" box; once
the report is closed and the program mended, the next press starts it.

    test_failed_start.py --launcher PROGRAM --standin PROGRAM [--out FOLDER]

With --out, a picture of the screen with the report lands there
(failed-start.png).
"""

import os
import shutil
import subprocess
import sys
import unittest

import driver as d

PASSWORD = 'hunter2'
OUT = None


class FailedStartTest(unittest.TestCase):
    def test_a_program_that_cannot_run_is_reported(self):
        game = d.GameFolder(d.PROGRAMS.standin, {'village': None})
        self.addCleanup(game.remove)
        with open(game.program, 'wb') as f:
            f.write(b'#!/bin/sh\r\necho started > started.txt\r\n')
        launcher = d.Launcher(d.PROGRAMS.launcher, game)
        self.addCleanup(launcher.stop)
        screen = d.Screen()
        self.addCleanup(screen.close_connection)
        screen.launcher_window(launcher)
        frame = d.application(launcher)

        page = d.select_page(frame, 'Server')
        d.type_text(d.labelled(page, 'Server Password'), PASSWORD)
        d.wait_for('the password to be typed',
                   lambda: len(d.text_of(d.labelled(page, 'Server Password'))) == len(PASSWORD), 10)
        d.click(screen, d.find(page, 'push button', 'Launch'))

        def report():
            boxes = [w for w in d.top_levels(launcher) if w.name != d.TITLE]
            return boxes if boxes else None
        boxes = d.wait_for('the failure report', report, 30)
        self.assertEqual(len(boxes), 1, [(b.getRoleName(), b.name) for b in boxes])
        box = boxes[0]
        shown = d.texts(box)
        self.assertEqual(box.name, 'Error', 'the toolkit\'s report, no "Message" box')
        message = sorted(set(t for t in shown if 'Execution of command' in t))
        self.assertEqual(len(message), 1, shown)
        self.assertIn("Execution of command 'bin\\morvane.exe -r -w1920 -h1080 -f1 -v0 -lvillage "
                      "-n\"Morvane Server\" -p\"***\" -c12 -o0 -gfps ' failed", message[0])
        self.assertIn('(error 2: No such file or directory)', message[0])
        for text in shown:
            self.assertNotIn(PASSWORD, text)
        if OUT:
            os.makedirs(OUT, exist_ok=True)
            subprocess.run(['import', '-window', 'root', os.path.join(OUT, 'failed-start.png')],
                           check=True)

        d.click(screen, d.find(box, 'push button'))
        d.wait_for('the report to close', lambda: not report(), 10)
        self.assertFalse(os.path.exists(os.path.join(game.path, 'started.txt')))
        self.assertEqual(game.starts(), [])
        _, err = launcher.output()
        self.assertNotIn(PASSWORD, err)

        # The window goes on working: with the program mended, it starts.
        shutil.copyfile(d.PROGRAMS.standin, game.program)
        d.click(screen, d.find(page, 'push button', 'Launch'))
        starts = game.wait_for_starts(1)
        self.assertIn('-p' + PASSWORD, starts[0])
        self.assertTrue(launcher.running())


if __name__ == '__main__':
    if '--out' in sys.argv:
        at = sys.argv.index('--out')
        OUT = sys.argv[at + 1]
        del sys.argv[at:at + 2]
    d.main()
