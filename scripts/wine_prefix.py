#!/usr/bin/python3
"""Manages the Wine prefix that the Windows tests share.

  wine_prefix.py create DIR LOADER WINESERVER
  wine_prefix.py remove DIR LOADER WINESERVER
  wine_prefix.py run DIR LOADER WINESERVER PROGRAM [ARGS...]

"create" starts from an empty folder, waits until Wine has set the prefix
up, with names that begin with "." not taken for hidden files (a Windows
file system hides a file by its attribute, not by its name), and leaves a
wine server with its desktop running on the screen of DISPLAY; "remove"
stops the prefix's wine server and deletes the folder; "run" runs a Windows
program in the prefix and passes on its output and exit status.

Wine's output goes to files, not to the caller's pipes: a wineserver that
Wine starts would otherwise hold them open after the program has ended.
"""

import os
import shutil
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) < 5 or sys.argv[1] not in ("create", "remove", "run"):
        print(__doc__)
        return 2
    mode, prefix, loader, wineserver = sys.argv[1:5]
    env = {"WINEPREFIX": prefix, "WINEDEBUG": "-all", "PATH": "/usr/bin:/bin"}
    for name in ("DISPLAY", "XAUTHORITY"):  # for the programs that open windows
        if name in os.environ:
            env[name] = os.environ[name]

    if mode == "create":
        shutil.rmtree(prefix, ignore_errors=True)
        os.makedirs(prefix)
        subprocess.run([loader, "wineboot", "--init"], env=env, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        subprocess.run([loader, "reg", "add", "HKCU\\Software\\Wine", "/v", "ShowDotFiles",
                        "/d", "Y", "/f"], env=env, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        subprocess.run([wineserver, "--wait"], env=env, check=True, timeout=300)
        # One wine server for the whole run, kept until "remove", and its
        # desktop started now on the test screen: the screen size that Wine's
        # programs see is the desktop's, whichever program starts it.
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, start_new_session=True)
        subprocess.run([wineserver, "-p"], env=env, check=True, timeout=60, **quiet)
        subprocess.run([loader, "cmd", "/c", "exit"], env=env, check=True, timeout=300, **quiet)
        print(f"Wine prefix ready in {prefix}")
    elif mode == "run":
        with tempfile.TemporaryFile() as out:
            status = subprocess.run([loader, *sys.argv[5:]], env=env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT, timeout=300).returncode
            out.seek(0)
            sys.stdout.buffer.write(out.read())
        return status
    else:
        if os.path.isdir(prefix):
            subprocess.run([wineserver, "--kill"], env=env, timeout=60)
            subprocess.run([wineserver, "--wait"], env=env, timeout=60)
        shutil.rmtree(prefix, ignore_errors=True)
        print(f"Wine prefix {prefix} removed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
