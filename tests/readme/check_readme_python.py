#!/usr/bin/env python3
"""Runs the README's Python examples: every ```pycon block, in order, as one
doctest session run from the repository's root (the package must be
importable). Prints each failing example and exits 1 on any failure.

Usage: check_readme_python.py README
"""
import doctest
import os
import sys


def sessions(readme):
    blocks, block = [], None
    for line in open(readme, encoding="utf-8").read().splitlines():
        if block is None and line.strip() == "```pycon":
            block = []
        elif block is not None and line.strip() == "```":
            blocks.append("\n".join(block) + "\n")
            block = None
        elif block is not None:
            block.append(line)
    return blocks


def main():
    readme = sys.argv[1]
    os.chdir(os.path.dirname(os.path.abspath(readme)))
    blocks = sessions(readme)
    if not blocks:
        sys.exit(f"{readme}: no pycon examples found")
    test = doctest.DocTestParser().get_doctest("\n".join(blocks), {}, "README", readme, 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test)
    print(f"{runner.tries} examples, {runner.failures} failed")
    sys.exit(1 if runner.failures else 0)


if __name__ == "__main__":
    main()
