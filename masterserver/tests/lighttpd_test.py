#!/usr/bin/python3
"""Serves the master server through lighttpd's mod_cgi on 127.0.0.1 and
checks its answers with curl: status, the headers that the program writes
and the body.

The configuration is the lighttpd snippet of README.md ("Deploying the
master server", "lighttpd"), read from that file and run three times: with
lighttpd's default parse options, with the server.http-parseopts block of
Debian's stock lighttpd.conf, and with that block with
"url-normalize-required" off. Each run checks the requests below and the
README's table of requests that lighttpd refuses or passes on.

  lighttpd_test.py LIGHTTPD CURL PROGRAM README
"""

import os
import re
import socket
import subprocess
import sys
import tempfile
import time

URL_PATH = "/cgi-bin/masterserver"
README_PROGRAM = "/usr/local/lib/morvane/masterserver"
DEBIAN_CONF = "/etc/lighttpd/lighttpd.conf"

# The block of Debian 12's lighttpd.conf, used where that file is missing.
DEBIAN_PARSEOPTS = """server.http-parseopts = (
  "header-strict"           => "enable",# default
  "host-strict"             => "enable",# default
  "host-normalize"          => "enable",# default
  "url-normalize-unreserved"=> "enable",# recommended highly
  "url-normalize-required"  => "enable",# recommended
  "url-ctrls-reject"        => "enable",# recommended
  "url-path-2f-decode"      => "enable",# recommended highly (unless breaks app)
 #"url-path-2f-reject"      => "enable",
  "url-path-dotseg-remove"  => "enable",# recommended highly (unless breaks app)
 #"url-path-dotseg-reject"  => "enable",
 #"url-query-20-plus"       => "enable",# consistency in query string
)"""

# The README table's answer columns, in order.
COLUMNS = ["lighttpd's defaults", "Debian's options",
           "Debian's, `url-normalize-required` off"]

# Requests that every one of the configurations passes on to the program:
# (request after the path, extra curl arguments, expected body)
CASES = [
    ("?action=list&data=x", [], b"List: x\n"),
    ("?action=register&data=a+b%21", [], b"Register: a b!\n"),
    ("?ACTION=List&DATA=50%25", [], b"List: 50%\n"),
    ("?action=list&data=%C3%A9t%C3%A9", [], "List: été\n".encode()),
    ("?action=list&data=%E9", [], b"List: \xe9\n"),
    ("?action=lists", [], b"Page lists not found.\n"),
    ("?action=%3Cb%3E", [], b"Page <b> not found.\n"),
    ("", [], b"Page not found.\n"),
    # A request body is not read: the query string alone decides.
    ("", ["--data-binary", "action=list&data=x"], b"Page not found.\n"),
    ("?action=register&data=q", ["--data-binary", "action=list&data=x"], b"Register: q\n"),
]


def readme_section(readme):
    """Returns the lighttpd snippet and the table rows of the README's
    lighttpd section: [(query, [expected answer per column])], an answer
    being ("status", "404") or ("body", b"List: x\\n")."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^### lighttpd\n(.*?)(?=^### )", text, re.M | re.S)
    if not section:
        raise ValueError("no section '### lighttpd' in " + readme)
    section = section.group(1)
    snippet = re.search(r"^```\n(.*?)^```", section, re.M | re.S)
    if not snippet or README_PROGRAM not in snippet.group(1):
        raise ValueError("no configuration snippet naming " + README_PROGRAM)

    table = [line.strip().strip("|").split("|") for line in section.splitlines()
             if line.startswith("|")]
    table = [[cell.strip() for cell in row] for row in table]
    if not table or table[0][1:] != COLUMNS:
        raise ValueError(f"table columns {table[0][1:] if table else None}, want {COLUMNS}")
    rows = []
    for row in table[2:]:
        query = re.fullmatch(r"`(.*)`", row[0])
        if not query or len(row) != len(COLUMNS) + 1:
            raise ValueError(f"table row {row}")
        answers = []
        for cell in row[1:]:
            body = re.fullmatch(r"`(.*)`", cell)
            if body:
                answers.append(("body", (body.group(1) + "\n").encode()))
            elif re.fullmatch(r"[1-5]\d\d", cell):
                answers.append(("status", cell))
            else:
                raise ValueError(f"table cell {cell!r}")
        rows.append((query.group(1), answers))
    if not rows:
        raise ValueError("the table has no rows")
    return snippet.group(1), rows


def debian_parseopts():
    """The server.http-parseopts block of Debian's stock configuration."""
    if os.path.exists(DEBIAN_CONF):
        with open(DEBIAN_CONF) as f:
            block = re.search(r"^server\.http-parseopts\s*=\s*\(.*?^\)", f.read(), re.M | re.S)
        if block:
            return block.group(0), DEBIAN_CONF
    return DEBIAN_PARSEOPTS, "the copy in this test"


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


def check(curl, port, request, extra, answer):
    """Sends one request; returns the list of its problems and the raw response."""
    url = f"http://127.0.0.1:{port}{URL_PATH}{request}"
    raw = subprocess.run([curl, "-s", "-i", "--max-time", "30", *extra, url],
                         stdout=subprocess.PIPE, check=True).stdout
    status, headers, body = parse_response(raw)
    kind, want = answer
    problems = []
    if kind == "body":
        if status != "200":
            problems.append(f"status {status}")
        if headers.get("pragma") != ["No-Cache"]:
            problems.append(f"Pragma {headers.get('pragma')}")
        if headers.get("content-type") != ["text/plain"]:
            problems.append(f"Content-Type {headers.get('content-type')}")
        if headers.get("x-content-type-options") != ["nosniff"]:
            problems.append(f"X-Content-Type-Options {headers.get('x-content-type-options')}")
        if body != want:
            problems.append(f"body {body!r}, want {want!r}")
    else:
        if status != want:
            problems.append(f"status {status}, want {want}")
        # Answered by lighttpd itself: the program never ran.
        if "pragma" in headers:
            problems.append("the program answered")
    return problems, raw


def run_config(lighttpd, curl, tmp, name, parseopts, snippet, requests):
    """Serves the snippet on top of the given parse options and sends the
    requests; returns the number of failures."""
    docroot = os.path.join(tmp, "htdocs")
    os.makedirs(docroot, exist_ok=True)
    port = free_port()
    config = os.path.join(tmp, "lighttpd.conf")
    errorlog = os.path.join(tmp, "error.log")
    with open(config, "w") as f:
        f.write(f"""
server.document-root = "{docroot}"
server.bind = "127.0.0.1"
server.port = {port}
server.errorlog = "{errorlog}"
debug.log-request-header-on-error = "enable"
{parseopts}
{snippet}""")

    failures = 0
    server = subprocess.Popen([lighttpd, "-D", "-f", config], stdin=subprocess.DEVNULL)
    try:
        if not wait_for_port(port, server):
            print(f"{name}: lighttpd did not start")
            failures += 1
        else:
            for request, extra, answer in requests:
                problems, raw = check(curl, port, request, extra, answer)
                if problems:
                    failures += 1
                    print(f"FAIL {name}: {request!r} {extra}: " + "; ".join(problems))
                    print(raw.decode(errors="replace"))
    finally:
        server.terminate()
        try:
            server.wait(timeout=15)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
    if os.path.exists(errorlog):
        if failures:
            with open(config) as f:
                print(f"{name}: configuration:\n{f.read()}")
            with open(errorlog) as f:
                print(f"{name}: lighttpd error log:\n{f.read()}")
        os.remove(errorlog)
    return failures


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    lighttpd, curl, program, readme = sys.argv[1:]
    program = os.path.abspath(program)
    if not os.path.exists(program):
        print(f"program not found: {program}")
        return 1

    snippet, rows = readme_section(readme)
    snippet = snippet.replace(README_PROGRAM, program)
    debian, debian_source = debian_parseopts()
    required_off, count = re.subn(r'("url-normalize-required"\s*=>\s*)"enable"',
                                  r'\1"disable"', debian)
    if count != 1:
        print(f"no \"url-normalize-required\" => \"enable\" in the block of {debian_source}")
        return 1
    print(f"Debian's parse options from {debian_source}")

    configs = [(COLUMNS[0], ""), (COLUMNS[1], debian), (COLUMNS[2], required_off)]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="ms-lighttpd-") as tmp:
        for column, (name, parseopts) in enumerate(configs):
            requests = [(request, extra, ("body", body)) for request, extra, body in CASES]
            requests += [("?" + query, [], answers[column]) for query, answers in rows]
            failures += run_config(lighttpd, curl, tmp, name, parseopts, snippet, requests)

    if failures:
        print(f"{failures} case(s) failed")
        return 1
    print(f"all cases passed: {len(CASES)} requests and {len(rows)} rows of the README's "
          f"table, with each of {len(configs)} configurations")
    return 0


if __name__ == "__main__":
    sys.exit(main())
