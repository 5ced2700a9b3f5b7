#!/usr/bin/python3
"""Benchmark of the master server (figures only; it passes or fails nothing).

(a) Whole-process cost per request: the master server and a minimal program
    that writes the same 51 bytes are started in turn, ROUNDS times each,
    with the CGI environment of 'action=list&data=x'; the figure is the
    ratio of their times from the same run.
(b) Decoder cost: instructions executed inside parse_cgi_request, counted
    by valgrind's callgrind, per byte of a 65,534-byte query string of
    several shapes, with smaller sizes beside it to show that the cost per
    byte stays flat.

  bench.py [--rounds N] [--program PATH]

Without --program the master server is built in release mode in a
temporary folder from this source tree.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
CGI_ENV = {
    "SERVER_NAME": "localhost",
    "SCRIPT_NAME": "/cgi-bin/masterserver",
    "REMOTE_ADDR": "127.0.0.1",
}


def build(tmp, program):
    if program is None:
        build_dir = os.path.join(tmp, "build")
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                        "-DMORVANE_TESTS=OFF", "-DMORVANE_LAUNCHER=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build_dir, "--target", "masterserver"],
                       check=True, stdout=subprocess.DEVNULL)
        program = os.path.join(build_dir, "masterserver", "masterserver")
    minimal = os.path.join(tmp, "minimal")
    subprocess.run(["g++", "-O2", "-Wl,--as-needed", os.path.join(HERE, "minimal.cpp"),
                    "-o", minimal], check=True)
    loop = os.path.join(tmp, "spawn_loop")
    subprocess.run(["gcc", "-O2", os.path.join(HERE, "spawn_loop.c"), "-o", loop], check=True)
    return os.path.abspath(program), minimal, loop


def process_cost(program, minimal, loop, rounds):
    env = dict(CGI_ENV, QUERY_STRING="action=list&data=x")
    outputs = [subprocess.run([p], env=env, stdout=subprocess.PIPE, check=True).stdout
               for p in (program, minimal)]
    if outputs[0] != outputs[1] or len(outputs[0]) != 51:
        sys.exit(f"the two programs differ: {outputs!r}")

    subprocess.run([loop, "200", program, minimal], check=True, stdout=subprocess.DEVNULL)
    lines = subprocess.run([loop, str(rounds), program, minimal], check=True,
                           stdout=subprocess.PIPE, text=True).stdout.split("\n")
    times = [tuple(int(x) for x in line.split()) for line in lines if line]
    server = [t[0] for t in times]
    small = [t[1] for t in times]

    print(f"(a) whole-process cost per request, {rounds} rounds, programs in turn")
    for name, values in (("master server", server), ("minimal program", small)):
        print(f"    {name:16} mean {statistics.mean(values) / 1000:8.1f} us, "
              f"median {statistics.median(values) / 1000:8.1f} us")
    print(f"    ratio master server / minimal: mean {statistics.mean(server) / statistics.mean(small):.3f}, "
          f"median {statistics.median(server) / statistics.median(small):.3f}")
    for name, path in (("master server", program), ("minimal program", minimal)):
        libs = subprocess.run(["ldd", path], stdout=subprocess.PIPE, text=True).stdout.split()
        print(f"    {name} loads: " + " ".join(l for l in libs if l.endswith(".so.6") or ".so." in l))


def query_of(shape, size):
    unit = {
        "one long pair": None,
        "short pairs 'ab=cd&'": "ab=cd&",
        "escapes '%41'": "%41",
        "pluses and text": "a+b+cde+",
    }[shape]
    if unit is None:
        text = "a=" + "b" * size
    elif unit == "%41":
        text = "a=" + unit * size
    else:
        text = unit * size
    return text[:size]


def instructions(program, query, tmp):
    out = os.path.join(tmp, "callgrind.out")
    env = dict(CGI_ENV, QUERY_STRING=query)
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                    "--toggle-collect=*parse_cgi_request*", program],
                   env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        text = f.read()
    match = re.search(r"^totals:\s+(\d+)", text, re.M) or re.search(r"^summary:\s+(\d+)", text, re.M)
    return int(match.group(1))


def decoder_cost(program, tmp):
    sizes = [8192, 16384, 32768, 65534]
    base = instructions(program, "", tmp)
    print("(b) instructions inside parse_cgi_request (callgrind), per byte of query")
    print(f"    empty query: {base} instructions in all (environment copies, time)")
    print("    " + f"{'query shape':24}" + "".join(f"{s:>10}" for s in sizes))
    for shape in ("one long pair", "short pairs 'ab=cd&'", "escapes '%41'", "pluses and text"):
        cells = []
        for size in sizes:
            query = query_of(shape, size)
            assert len(query) == size
            cells.append(instructions(program, query, tmp) / size)
        print("    " + f"{shape:24}" + "".join(f"{c:10.1f}" for c in cells))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3000)
    parser.add_argument("--program", help="master server to measure (default: a release build)")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="ms-bench-") as tmp:
        program, minimal, loop = build(tmp, args.program)
        process_cost(program, minimal, loop, args.rounds)
        decoder_cost(program, tmp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
