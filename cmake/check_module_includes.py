#!/usr/bin/env python3
"""Checks that every source under src/ includes only headers of its own module
and of the modules it declares: DEPENDS in its module's vellicor_module()
call, followed transitively (and TEST_DEPENDS too for *_test.cpp files).
A module is a directory with a CMakeLists.txt; it holds every file below it
but those of the modules nested in it, and an include belongs to the module
of the deepest directory that starts its path. A header under a folder
named internal/ is for the files beside that folder and below it only
(align/word/internal/ for align/word/).
Prints each wrong include and exits 1; exits 0 when every include is declared.

Usage: check_module_includes.py SRC_DIR
"""
import os
import re
import sys

MODULE_CALL = re.compile(r"vellicor_module\(\s*(\w+)([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_modules(src):
    """directory (relative to src, '/'-separated) -> (library, depends, test_depends)."""
    modules = {}
    for root, directories, files in os.walk(src):
        directories.sort()
        if root == src or "CMakeLists.txt" not in files:
            continue
        cmake = os.path.join(root, "CMakeLists.txt")
        call = MODULE_CALL.search(open(cmake).read())
        if not call:
            sys.exit(f"{cmake}: no vellicor_module() call")
        words = call.group(2).split()
        depends, test_depends, current = [], [], None
        for word in words:
            if word in ("DEPENDS", "TEST_DEPENDS"):
                current = depends if word == "DEPENDS" else test_depends
            elif current is not None and word.startswith("vellicor_"):
                current.append(word)
        directory = os.path.relpath(root, src).replace(os.sep, "/")
        modules[directory] = ("vellicor_" + call.group(1), depends, test_depends)
    return modules


def module_of(path, modules):
    """The module directory holding `path` ('/'-separated, relative to src)."""
    parts = path.split("/")[:-1]
    while parts:
        directory = "/".join(parts)
        if directory in modules:
            return directory
        parts.pop()
    return None


def closure(start, depends_of):
    seen, todo = set(), list(start)
    while todo:
        library = todo.pop()
        if library not in seen:
            seen.add(library)
            todo.extend(depends_of.get(library, []))
    return seen


def main():
    src = sys.argv[1]
    modules = read_modules(src)
    depends_of = {m[0]: m[1] for m in modules.values()}
    wrong = 0
    for root, directories, files in os.walk(src):
        directories.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".inc")):
                continue
            path = os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")
            home = module_of(path, modules)
            if home is None:
                continue
            library, depends, test_depends = modules[home]
            allowed = closure(depends, depends_of) | {library}
            if name.endswith("_test.cpp"):
                allowed |= closure(test_depends, depends_of)
            text = open(os.path.join(root, name), errors="replace").read()
            for included in INCLUDE.findall(text):
                owner = module_of(included, modules)
                if owner is None:
                    continue  # not one of ours
                if modules[owner][0] not in allowed:
                    print(f"src/{path} includes {included}, which {library} does not declare")
                    wrong += 1
                if "/internal/" in included:
                    home_of_internal = included[: included.index("/internal/")] + "/"
                    if not path.startswith(home_of_internal):
                        print(f"src/{path} includes {included}, internal to {home_of_internal}")
                        wrong += 1
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
