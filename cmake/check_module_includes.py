#!/usr/bin/env python3
"""Checks that every source under src/ includes only headers of its own module
and of the modules it declares: DEPENDS in its directory's vellicor_module()
call, followed transitively (and TEST_DEPENDS too for *_test.cpp files).
Prints each wrong include and exits 1; exits 0 when every include is declared.

Usage: check_module_includes.py SRC_DIR
"""
import os
import re
import sys

MODULE_CALL = re.compile(r"vellicor_module\(\s*(\w+)([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def read_modules(src):
    """directory -> (library, depends, test_depends), libraries as vellicor_NAME."""
    modules = {}
    for directory in sorted(os.listdir(src)):
        cmake = os.path.join(src, directory, "CMakeLists.txt")
        if not os.path.isfile(cmake):
            continue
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
        modules[directory] = ("vellicor_" + call.group(1), depends, test_depends)
    return modules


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
    library_of = {directory: m[0] for directory, m in modules.items()}
    depends_of = {m[0]: m[1] for m in modules.values()}
    wrong = 0
    for directory, (library, depends, test_depends) in modules.items():
        allowed = closure(depends, depends_of) | {library}
        allowed_in_tests = allowed | closure(test_depends, depends_of)
        folder = os.path.join(src, directory)
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".h", ".cpp", ".inc")):
                continue
            text = open(os.path.join(folder, name), errors="replace").read()
            permitted = allowed_in_tests if name.endswith("_test.cpp") else allowed
            for included in INCLUDE.findall(text):
                target = library_of.get(included)
                if target is None:
                    continue  # not one of ours
                if target not in permitted:
                    print(f"src/{directory}/{name} includes {included}/, "
                          f"which {library} does not declare")
                    wrong += 1
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
