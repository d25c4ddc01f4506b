#!/usr/bin/env python3
"""Sequences typed at a terminal: one end of input (one Ctrl-D) ends reading.

Runs the program on a pseudo-terminal, types two records and a single
Ctrl-D, and waits for it to finish: a program that reads again after the end
waits for another Ctrl-D and never finishes (the test's timeout ends it).
Usage: check_terminal_input.py VELLICOR
"""
import os
import pty
import sys

RECORDS = b">a\nMKVLAAGL\n>b\nMKVLAAWL\n"
CASES = [
    (["-t", "1"], "1           28.1519      28"),
    (["-t", "1", "-i", "-"], "1           28.1519      28"),
    (["-t", "1", "--all-vs-all"], "a\tb\t8\t8\t1\t28.1519\t28"),
]


def run_typed(binary, arguments):
    pid, terminal = pty.fork()
    if pid == 0:
        os.execv(binary, [binary] + arguments)
    # Canonical mode: the typed lines, then Ctrl-D at the start of a line,
    # which the terminal gives the reader as one end of input.
    os.write(terminal, RECORDS + b"\x04")
    shown = b""
    while True:
        try:
            chunk = os.read(terminal, 4096)
        except OSError:  # the program ended and closed its side
            break
        if not chunk:
            break
        shown += chunk
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status), shown.decode(errors="replace").replace("\r\n", "\n")


def main():
    binary = sys.argv[1]
    failures = 0
    for arguments, expected in CASES:
        status, shown = run_typed(binary, arguments)
        if status != 0 or expected not in shown:
            failures += 1
            print(f"FAIL {' '.join(arguments)}: status {status}, terminal shows:\n{shown}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
