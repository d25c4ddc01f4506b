#!/usr/bin/env python3
"""The options of --help, of the README's option table and of the manual
page's OPTIONS section are the same: an option added to the program must be
described in all three.

Usage: check_option_lists.py VELLICOR README.md doc/vellicor.1
"""
import re
import subprocess
import sys


def help_options(binary):
    text = subprocess.run([binary, "--help"], capture_output=True, text=True, check=True).stdout
    # The description part: "   -t <value>,  --temperature <value>" or "   --open <integer>".
    return set(re.findall(r"^   (?:-\S+(?: <[^>]*>)?,  )?--([\w-]+)", text, re.MULTILINE))


def readme_options(path):
    with open(path, encoding="utf-8") as readme:
        text = readme.read()
    start = text.index("| option | value | default | meaning |")
    table = text[start:text.index("\n\n", start)]
    options = set()
    for line in table.splitlines()[2:]:
        first_cell = line.split("|")[1]
        options.update(re.findall(r"`--([\w-]+)`", first_cell))
    return options


def manual_options(path):
    with open(path, encoding="utf-8") as page:
        lines = page.read().splitlines()
    start = lines.index(".SH OPTIONS")
    end = next(k for k in range(start + 1, len(lines)) if lines[k].startswith(".SH "))
    options = set()
    for k in range(start, end):
        # A tagged paragraph's tag is the line after .TP (or .TQ, a further tag).
        if lines[k] in (".TP", ".TQ"):
            options.update(name.replace("\\-", "-") for name in re.findall(r"\\-\\-((?:[\w]|\\-)+)", lines[k + 1]))
    return options


def main():
    binary, readme, manual = sys.argv[1:4]
    lists = {"--help": help_options(binary), "README": readme_options(readme), "man page": manual_options(manual)}
    every = set().union(*lists.values())
    failures = 0
    for name, options in lists.items():
        missing = sorted(every - options)
        if missing:
            failures += 1
            print(f"{name} lacks: " + ", ".join("--" + option for option in missing))
    if len(every) < 30:  # the parsers found the lists at all
        print(f"only {len(every)} options found: a parser no longer matches its text")
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
