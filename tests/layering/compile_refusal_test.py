#!/usr/bin/env python3
"""The compiler refuses a bare number where the program takes a UI text or a
kit message type: refusals/bare_numbers.cpp hands each place (GetUiMessage, a
message box, a setting row, a context menu's row, a kit message) a bare
number in turn, and the compiler must stop at that place's line; with the
named values everywhere it must compile, so that a refusal is never an
error of the probe itself.

Usage: compile_refusal_test.py CXX SOURCE_DIR BUILD_DIR
"""
import concurrent.futures
import os
import re
import subprocess
import sys

PLACES = ["text", "box", "setting_row", "menu_row", "message"]


def compile_probe(cxx, source_dir, build_dir, bare):
    probe = os.path.join(source_dir, "tests", "layering", "refusals", "bare_numbers.cpp")
    command = [cxx, "-std=c++20", "-fsyntax-only", f"-I{source_dir}", f"-I{os.path.join(build_dir, 'generated')}",
               f"-DPROBE_BARE={bare}", probe]
    done = subprocess.run(command, capture_output=True, text=True)
    return done.returncode, done.stderr


def bare_line(source_dir, place):
    """The line of the place's bare number in the probe."""
    path = os.path.join(source_dir, "tests", "layering", "refusals", "bare_numbers.cpp")
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = lines.index(f"#if BARE({place})")
    return start + 2


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    cxx, source_dir, build_dir = argv
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        named = pool.submit(compile_probe, cxx, source_dir, build_dir, 0)
        bare = {place: pool.submit(compile_probe, cxx, source_dir, build_dir, number)
                for number, place in enumerate(PLACES, 1)}
        code, errors = named.result()
        if code != 0:
            failures.append(f"the probe with the named values does not compile:\n{errors}")
        for place, future in bare.items():
            code, errors = future.result()
            line = bare_line(source_dir, place)
            if code == 0:
                failures.append(f"{place}: a bare number compiled")
            elif not re.search(rf"bare_numbers\.cpp:{line}:\d+: error", errors):
                failures.append(f"{place}: the compiler stopped elsewhere than line {line}:\n{errors}")
    for failure in failures:
        print(failure)
    print(f"{len(PLACES)} places refuse a bare number: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
