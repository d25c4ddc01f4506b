#!/usr/bin/env python3
"""Runs every example of the README and compares its output.

An example is a ```console block: each line starting with "$ " is a command,
run from the repository's root with the built program first on PATH; the
lines after it, up to the next command or the end of the block, are its
standard output. Trailing blanks are not compared (the text report pads its
last field; the README's lines do not keep the blanks).

Usage: check_readme_examples.py README BINARY_DIR
"""
import os
import subprocess
import sys


def examples(readme):
    found, block, inside = [], None, False
    for line in open(readme, encoding="utf-8").read().splitlines():
        if line.strip() == "```console":
            inside = True
            continue
        if inside and line.strip() == "```":
            inside = False
            continue
        if not inside:
            continue
        if line.startswith("$ "):
            block = [line[2:], []]
            found.append(block)
        elif block is not None:
            block[1].append(line)
    return found


def main():
    readme, binary_dir = sys.argv[1], sys.argv[2]
    root = os.path.dirname(os.path.abspath(readme))
    env = dict(os.environ, PATH=binary_dir + os.pathsep + os.environ.get("PATH", ""))
    failures = 0
    cases = examples(readme)
    for command, expected in cases:
        done = subprocess.run(command, shell=True, cwd=root, env=env, capture_output=True, text=True)
        got = [line.rstrip() for line in done.stdout.splitlines()]
        want = [line.rstrip() for line in expected]
        if done.returncode != 0 or got != want:
            failures += 1
            print(f"$ {command}\n--- README\n" + "\n".join(want) + "\n--- program (status "
                  f"{done.returncode})\n" + "\n".join(got) + "\n" + done.stderr)
    if not cases:
        print("no examples found")
        failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
