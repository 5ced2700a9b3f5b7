#!/usr/bin/env python3
"""Reads what the stand-in game program records, and the table of command
lines (launcher/tests/data/command-lines.txt), which share one notation.

Record file: one block per start of the stand-in:

    morvane stand-in: 3 arguments, each shown between [ and ] (%XX is the byte XX in hex)
      argv[0] [bin/morvane.exe]
      argv[1] [-r]
      argv[2] [-lmy map]
    end

Table: a "cmd [...]" line, then one "arg [...]" line per argument; '#' lines
and empty lines are comments. In both, the text stands between the '[' after
the line's keyword ("cmd", "arg", "argv[N]") and the last ']' of the line;
"%XX" is the byte XX in hex.

As a module: read_records(path) gives a list of argument lists, read_table(path)
a list of Case; all texts are bytes.

As a program:
    record.py show RECORD               prints each block, one argument a line
    record.py compare TABLE RECORD      checks that block i holds the arguments
                                        of case i; exit status 1 if not
    record.py prepare TABLE GAME LINES  makes the game folder GAME with STANDIN
                                        (env MORVANE_STANDIN_EXE) at every
                                        program path of the table, and writes the
                                        command lines to LINES, each ended by NUL
"""

import os
import re
import shutil
import sys
from typing import List, NamedTuple


class Case(NamedTuple):
    line_number: int       # of the "cmd" line in the table
    command_line: bytes
    args: List[bytes]


def decode(text: str) -> bytes:
    """The bytes that a bracketed text stands for."""
    out = bytearray()
    i = 0
    while i < len(text):
        if text[i] == '%':
            digits = text[i + 1:i + 3]
            if not re.fullmatch(r'[0-9A-Fa-f]{2}', digits):
                raise ValueError('bad escape %r in %r' % (text[i:i + 3], text))
            out.append(int(digits, 16))
            i += 3
        else:
            out += text[i].encode('latin-1')
            i += 1
    return bytes(out)


def encode(data: bytes) -> str:
    """The bracketed text of some bytes, as the stand-in writes it."""
    return ''.join(chr(b) if 0x20 <= b <= 0x7E and b != 0x25 else '%%%02X' % b
                   for b in data)


def _bracketed(line: str, where: str) -> bytes:
    start, end = line.find('['), line.rfind(']')
    if start < 0 or end < start:
        raise ValueError('%s: no [...] in %r' % (where, line))
    return decode(line[start + 1:end])


def _lines(path: str) -> List[str]:
    with open(path, 'rb') as f:
        return [l.rstrip(b'\r').decode('latin-1') for l in f.read().split(b'\n')]


def read_records(path: str) -> List[List[bytes]]:
    blocks: List[List[bytes]] = []
    current = None
    count = 0
    head = re.compile(r'morvane stand-in: (\d+) arguments')
    for number, line in enumerate(_lines(path), 1):
        where = '%s:%d' % (path, number)
        match = head.match(line)
        if match:
            if current is not None:
                raise ValueError('%s: block not ended' % where)
            current, count = [], int(match.group(1))
        elif line == 'end':
            if current is None or len(current) != count:
                raise ValueError('%s: block ends with %s of %d arguments'
                                 % (where, 'none' if current is None else len(current), count))
            blocks.append(current)
            current = None
        elif line.startswith('  argv['):
            prefix = '  argv[%d] ' % len(current or [])
            if current is None or not line.startswith(prefix):
                raise ValueError('%s: argument out of place' % where)
            current.append(_bracketed(line[len(prefix):], where))
        elif line:
            raise ValueError('%s: unexpected line %r' % (where, line))
    if current is not None:
        raise ValueError('%s: last block not ended' % path)
    return blocks


def read_table(path: str) -> List[Case]:
    cases: List[Case] = []
    for number, line in enumerate(_lines(path), 1):
        where = '%s:%d' % (path, number)
        if not line or line.startswith('#'):
            continue
        if line.startswith('cmd ['):
            cases.append(Case(number, _bracketed(line, where), []))
        elif line.startswith('arg [') and cases:
            cases[-1].args.append(_bracketed(line, where))
        else:
            raise ValueError('%s: unexpected line %r' % (where, line))
    for case in cases:
        if not case.args:
            raise ValueError('%s:%d: case without arguments' % (path, case.line_number))
    return cases


def _show(record: str) -> int:
    for n, args in enumerate(read_records(record), 1):
        print('start %d:' % n)
        for i, arg in enumerate(args):
            print('  argv[%d] = %r' % (i, arg))
    return 0


def _compare(table: str, record: str) -> int:
    cases, blocks = read_table(table), read_records(record)
    matching = 0
    for i, case in enumerate(cases):
        got = blocks[i] if i < len(blocks) else None
        if got == case.args:
            matching += 1
            continue
        print('DIFFERS: %s:%d: cmd [%s]' % (table, case.line_number, encode(case.command_line)))
        print('  expected: %s' % ' '.join('[%s]' % encode(a) for a in case.args))
        print('  got:      %s' % ('no record' if got is None else
                                  ' '.join('[%s]' % encode(a) for a in got)))
    print('%d of %d command lines give the table\'s arguments' % (matching, len(cases)))
    if len(blocks) > len(cases):
        print('DIFFERS: %d records for %d command lines' % (len(blocks), len(cases)))
        return 1
    return 0 if matching == len(cases) else 1


def _prepare(table: str, game: str, lines: str) -> int:
    standin = os.environ['MORVANE_STANDIN_EXE']
    cases = read_table(table)
    for case in cases:
        program = os.path.join(game, *case.args[0].decode('latin-1').split('\\'))
        if not os.path.exists(program):
            os.makedirs(os.path.dirname(program) or '.', exist_ok=True)
            shutil.copyfile(standin, program)
            os.chmod(program, 0o755)
    with open(lines, 'wb') as f:
        for case in cases:
            f.write(case.command_line + b'\0')
    return 0


def main(argv: List[str]) -> int:
    if len(argv) == 3 and argv[1] == 'show':
        return _show(argv[2])
    if len(argv) == 4 and argv[1] == 'compare':
        return _compare(argv[2], argv[3])
    if len(argv) == 5 and argv[1] == 'prepare':
        return _prepare(argv[2], argv[3], argv[4])
    sys.stderr.write(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
