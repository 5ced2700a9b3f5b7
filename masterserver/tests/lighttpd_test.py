#!/usr/bin/python3
"""Serves the master server through lighttpd's mod_cgi on 127.0.0.1 and
checks its answers with curl: status, the headers that the program writes
and the body. The configuration is the deployment example of DEPLOY.md.

  lighttpd_test.py LIGHTTPD CURL PROGRAM
"""

import os
import socket
import subprocess
import sys
import tempfile
import time

URL_PATH = "/cgi-bin/masterserver"

# (request after the path, extra curl arguments, expected body)
CASES = [
    ("?action=list&data=x", [], b"List: x\n"),
    ("?action=register&data=a+b%21", [], b"Register: a b!\n"),
    ("?ACTION=List&DATA=50%25", [], b"List: 50%\n"),
    ("?action=list&data=%C3%A9t%C3%A9", [], "List: été\n".encode()),
    ("?action=lists", [], b"Page lists not found.\n"),
    ("?action=%3Cb%3E", [], b"Page <b> not found.\n"),
    ("", [], b"Page not found.\n"),
    # A request body is not read: the query string alone decides.
    ("", ["--data-binary", "action=list&data=x"], b"Page not found.\n"),
    ("?action=register&data=q", ["--data-binary", "action=list&data=x"], b"Register: q\n"),
]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, server, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if server.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def parse_response(raw):
    head, _, body = raw.partition(b"\r\n\r\n")
    lines = head.split(b"\r\n")
    status = lines[0].split(b" ")[1].decode()
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(b":")
        headers.setdefault(name.strip().lower().decode(), []).append(value.strip().decode())
    return status, headers, body


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    lighttpd, curl, program = sys.argv[1:]
    program = os.path.abspath(program)
    if not os.path.exists(program):
        print(f"program not found: {program}")
        return 1

    failures = 0
    with tempfile.TemporaryDirectory(prefix="ms-lighttpd-") as tmp:
        docroot = os.path.join(tmp, "htdocs")
        os.mkdir(docroot)
        port = free_port()
        config = os.path.join(tmp, "lighttpd.conf")
        errorlog = os.path.join(tmp, "error.log")
        with open(config, "w") as f:
            f.write(f"""
server.modules = ("mod_alias", "mod_cgi", "mod_setenv")
server.document-root = "{docroot}"
server.bind = "127.0.0.1"
server.port = {port}
server.errorlog = "{errorlog}"
alias.url = ("{URL_PATH}" => "{program}")
cgi.assign = ("/masterserver" => "")
setenv.add-response-header = ("X-Content-Type-Options" => "nosniff")
""")
        server = subprocess.Popen([lighttpd, "-D", "-f", config], stdin=subprocess.DEVNULL)
        try:
            if not wait_for_port(port, server):
                print("lighttpd did not start")
                failures += 1
            else:
                for request, extra, body in CASES:
                    url = f"http://127.0.0.1:{port}{URL_PATH}{request}"
                    raw = subprocess.run([curl, "-s", "-i", "--max-time", "30", *extra, url],
                                         stdout=subprocess.PIPE, check=True).stdout
                    status, headers, got_body = parse_response(raw)
                    problems = []
                    if status != "200":
                        problems.append(f"status {status}")
                    if headers.get("pragma") != ["No-Cache"]:
                        problems.append(f"Pragma {headers.get('pragma')}")
                    if headers.get("content-type") != ["text/plain"]:
                        problems.append(f"Content-Type {headers.get('content-type')}")
                    if got_body != body:
                        problems.append(f"body {got_body!r}, want {body!r}")
                    if problems:
                        failures += 1
                        print(f"FAIL {request!r} {extra}: " + "; ".join(problems))
                        print(raw.decode(errors="replace"))
        finally:
            server.terminate()
            try:
                server.wait(timeout=15)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()
        if failures and os.path.exists(errorlog):
            with open(errorlog) as f:
                print("lighttpd error log:\n" + f.read())

    if failures:
        print(f"{failures} case(s) failed")
        return 1
    print("all cases passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
