#!/usr/bin/python3
"""Runs the master server as a CGI process and compares the exact bytes of
its standard output and its exit status.

Each run gets the CGI environment only (SERVER_NAME, SCRIPT_NAME,
REMOTE_ADDR, QUERY_STRING) and a closed standard input. With --wine the
program is the Windows build, run by the given Wine loader in the given
prefix; its expected output has CR LF for every LF.

  cgi_cases.py answers PROGRAM [--wine LOADER --prefix DIR]
  cgi_cases.py fatal PROGRAM [--wine LOADER --prefix DIR]

"fatal" expects PROGRAM to be the build with the failing allocator, which
lets FAIL_MALLOC_AFTER allocations succeed.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HEADERS = b"Pragma: No-Cache\nContent-type: text/plain\n\n"
NOT_FOUND = b"Page not found.\n"

# (QUERY_STRING or None when unset, answer after the header block)
ANSWERS = [
    (None, NOT_FOUND),
    ("", NOT_FOUND),
    ("action=", NOT_FOUND),
    ("action", NOT_FOUND),
    ("x&action=list", NOT_FOUND),
    ("action=register&data=abc", b"Register: abc\n"),
    ("data=abc&action=register", b"Register: abc\n"),
    ("action=register&data=x&y=z", b"Register: x\n"),
    ("action=REGISTER&data=abc", b"Register: abc\n"),
    ("ACTION=List&DATA=x", b"List: x\n"),
    ("action=register", b"Register: \n"),
    ("action=register&data=", b"Register: \n"),
    ("action=list&data=a+b%21", b"List: a b!\n"),
    ("action=lists", b"Page lists not found.\n"),
    ("action=register+", b"Page register  not found.\n"),
    ("action=a%26b", b"Page a&b not found.\n"),
    ("action=list&data=50%25", b"List: 50%\n"),
    ("action=%25s%25n%25x", b"Page %s%n%x not found.\n"),
    ("action=list&data=a%0Ab", b"List: a\nb\n"),
    ("action=list&data=a%0D%0Ab", b"List: a\r\nb\n"),
    ("action=list&data=%E9t%E9", b"List: \xe9t\xe9\n"),
    ("action=list&action=register", b"List: \n"),
    ("action=list&data=x%00y", b"List: x\n"),
    ("action=list&data=" + "z" * 1023, b"List: " + b"z" * 1022 + b"\n"),
    ("action=register&data=" + "%41" * 1500 + "&x=y", b"Register: " + b"A" * 1022 + b"\n"),
]


def run(args, query, extra_env=None, all_missing=False):
    env = {}
    if not all_missing:
        env = {
            "SERVER_NAME": "localhost",
            "SCRIPT_NAME": "/cgi-bin/masterserver",
            "REMOTE_ADDR": "127.0.0.1",
        }
        if query is not None:
            env["QUERY_STRING"] = query
    command = [args.program]
    if args.wine:
        env["WINEPREFIX"] = args.prefix
        env["WINEDEBUG"] = "-all"
        command = [args.wine, args.program]
    if extra_env:
        env.update(extra_env)
    # Output goes to files, not pipes: a wineserver that the run starts
    # would hold a pipe open for seconds after the program has ended.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(command, env=env, stdout=out, stderr=err,
                                preexec_fn=lambda: os.close(0), timeout=120).returncode
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(command, status, out.read(), err.read())


def line_ends(args, text):
    return text.replace(b"\n", b"\r\n") if args.wine else text


class Checker:
    def __init__(self):
        self.failures = 0

    def check(self, what, result, want_output, want_status):
        if result.stdout == want_output and result.returncode == want_status:
            return
        self.failures += 1
        print(f"FAIL {what}")
        print(f"  status {result.returncode}, want {want_status}")
        print(f"  got:  {result.stdout[:300]!r}")
        print(f"  want: {want_output[:300]!r}")
        if result.stderr:
            print(f"  stderr: {result.stderr[:2000].decode(errors='replace')}")


def answers(args, checker):
    for query, answer in ANSWERS:
        shown = "unset" if query is None else repr(query[:60])
        checker.check(f"QUERY_STRING {shown}", run(args, query),
                      line_ends(args, HEADERS + answer), 0)

    checker.check("no CGI variables at all", run(args, None, all_missing=True),
                  line_ends(args, HEADERS + NOT_FOUND), 0)

    # The whole response to a list request: 51 bytes on Linux, 55 with the
    # CR LF line ends of the Windows build.
    result = run(args, "action=list&data=x")
    want_length = 55 if args.wine else 51
    checker.check("action=list&data=x", result, line_ends(args, HEADERS + b"List: x\n"), 0)
    if len(result.stdout) != want_length:
        checker.failures += 1
        print(f"FAIL response length {len(result.stdout)}, want {want_length}")


def fatal(args, checker):
    query = "a=1&b=2&c=3"
    fatal_text = line_ends(args, b"Fatal Error\n\n")
    for allowed in range(3):
        checker.check(f"allocation {allowed + 1} of 3 fails",
                      run(args, query, {"FAIL_MALLOC_AFTER": str(allowed)}), fatal_text, 4)
    # Pairs that are dropped allocate nothing.
    checker.check("dropped pairs allocate nothing",
                  run(args, "a=&=b&c", {"FAIL_MALLOC_AFTER": "0"}),
                  line_ends(args, HEADERS + NOT_FOUND), 0)
    checker.check("all allocations succeed",
                  run(args, "action=list&b=2&data=3", {"FAIL_MALLOC_AFTER": "3"}),
                  line_ends(args, HEADERS + b"List: 3\n"), 0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["answers", "fatal"])
    parser.add_argument("program")
    parser.add_argument("--wine", help="Wine loader that runs a Windows program")
    parser.add_argument("--prefix", help="WINEPREFIX for --wine")
    args = parser.parse_args()
    if not os.path.exists(args.program):
        print(f"program not found: {args.program}")
        return 1
    if args.wine and not args.prefix:
        parser.error("--wine needs --prefix")

    checker = Checker()
    {"answers": answers, "fatal": fatal}[args.mode](args, checker)
    if checker.failures:
        print(f"{checker.failures} case(s) failed")
        return 1
    print("all cases passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
