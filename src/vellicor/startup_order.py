#!/usr/bin/env python3
"""Writes startup_order.txt: the functions a start of vellicor runs, to be
placed together at the front of the text.

A start runs a few hundred functions of the program and of the C++ runtime
linked into it, spread over megabytes of text; each 64 KB the kernel maps
around a first touch is a page fault (about 2 to 3 us under this machine's
hypervisor). Gathered, they fill a few such windows. The build compiles with
-ffunction-sections, one input section per function, and links vellicor with
the linker's default script, these sections listed first in its .text (a
section of their own would hide their symbols from valgrind, which reads
those of .text only). A function missing from the list, or one no longer
there, changes only where code sits, never what it does.

Run by hand after changes that move the start-up path (a release build,
valgrind installed):

  src/vellicor/startup_order.py build/release/vellicor > src/vellicor/startup_order.txt

It runs the binary under callgrind on the command lines below and lists, in
the order callgrind first names them, the functions of the binary itself
that ran, and the AVX-512 builds of the kernels that ran in their AVX2
builds under valgrind.
"""

import os
import re
import subprocess
import sys
import tempfile

PAIR = ">a\nMKVLAAGIVGLLA\n>b\nMKVLSAGIVALLA\n"
# The starts bench/startup.sh measures, and the other modes on the same pair.
COMMAND_LINES = [
    ["-t", "1", "{pair}"],
    ["--version"],
    ["-k", "10", "{pair}"],
]


def executed_functions(binary, work):
    """Mangled names of the binary's functions that ran, first seen first."""
    names, seen = [], set()
    for k, words in enumerate(COMMAND_LINES):
        out = os.path.join(work, "callgrind.%d" % k)
        argv = [w.replace("{pair}", os.path.join(work, "pair.fa")) for w in words]
        subprocess.run(
            ["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + out, binary] + argv,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        objects, functions, current = {}, {}, None
        with open(out) as profile:
            for line in profile:
                match = re.match(r"^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
                if not match:
                    continue
                kind, index, name = match.groups()
                table = objects if kind.endswith("ob") else functions
                if name is not None:
                    table[index] = name
                if kind == "ob":
                    current = objects[index]
                elif kind == "fn" and current == binary:
                    # callgrind marks a function's recursion levels "'2".
                    function = re.sub(r"'\d+$", "", functions[index])
                    if function not in seen:
                        seen.add(function)
                        names.append(function)
    return names


def identifiers(function):
    """(start, end) of each <length><identifier> of a mangled name."""
    spans, at = [], 0
    while at < len(function):
        number = re.compile(r"\d+").match(function, at)
        if number is None:
            at += 1
            continue
        length = int(number.group())
        name = function[number.end():number.end() + length]
        if len(name) == length and re.match(r"[A-Za-z_]", name):
            spans.append((number.start(), number.end() + length))
            at = number.end() + length
        else:
            at = number.end()
    return spans


def avx512_twin(function):
    """valgrind runs no AVX-512: under it the kernels dispatch to their AVX2
    builds. A pattern for the AVX-512 builds of such a function ("N_AVX2" ->
    "N_AVX3", "SweepAvx2" -> "SweepAvx512" in a name of the mangling, any
    template arguments after the function's name), or None."""
    spans = identifiers(function)
    for k, (start, end) in enumerate(spans):
        name = function[start:end].lstrip("0123456789")
        twin = name.replace("N_AVX2", "N_AVX3").replace("Avx2", "Avx512")
        if twin == name:
            continue
        # The function's name: the identifier changed, or the one after a
        # changed namespace.
        last = end if "Avx2" in name or k + 1 == len(spans) else spans[k + 1][1]
        rest = function[end:last]
        return function[:start] + str(len(twin)) + twin + rest + "*"
    return None


def section_names(function):
    """The input sections -ffunction-sections gives `function`: a complete
    constructor or destructor (C1, D1) is an alias of the base one's
    section (C2, D2)."""
    variants = [function]
    for complete, base in (("C1", "C2"), ("D1", "D2")):
        alias = re.sub(r"(?<=[0-9A-Za-z_])%s(?=[EI])" % complete, base, function)
        if alias != function:
            variants.append(alias)
    # main and the static constructors (.text.startup.*) come before these
    # in the default script's .text already.
    return [".text." + name for name in variants]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: startup_order.py VELLICOR > startup_order.txt")
    binary = os.path.realpath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "pair.fa"), "w") as pair:
            pair.write(PAIR)
        functions = executed_functions(binary, work)
    # Names a linker script cannot hold as they are ("(below main)", a
    # symbol with quotes) are left where they are.
    functions = [f for f in functions if re.fullmatch(r"[A-Za-z_.$][A-Za-z0-9_.$]*", f)]
    twins = [avx512_twin(f) for f in functions]
    functions += [t for t in twins if t is not None and t not in functions]
    print("/* The functions a start of vellicor runs, in the input-section patterns")
    print("   of a GNU ld script: src/vellicor/CMakeLists.txt puts them at the front")
    print("   of .text in a copy of the linker's default script. Written by")
    print("   startup_order.py from callgrind profiles; not edited by hand. */")
    for function in functions:
        print("*(%s)" % " ".join(section_names(function)))


if __name__ == "__main__":
    main()
