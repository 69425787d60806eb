#!/usr/bin/env python3
"""The compiler refuses a bare number where the program takes a UI text or a
kit message type, and a UI text, a run of texts or a kit message type made
from a number outside their homes: refusals/bare_numbers.cpp hands each place
(GetUiMessage, a message box, a setting row, a context menu's row, a kit
message) a bare number in turn, and writes each spelling that makes one
(`TextId(3)`, `TextId{n}`, `static_cast<TextId>(k)`,
`TextId(text::kOn.Number() + 1)`, `gui::MessageType{3}`,
`static_cast<gui::MessageType>(n)`, the same through a `using` alias, a
`TextRun`, a caller passing a home's file name) in turn, and the compiler
must stop at that line; with the named values everywhere it must compile, so
that a refusal is never an error of the probe itself.

Usage: compile_refusal_test.py CXX SOURCE_DIR BUILD_DIR
"""
import concurrent.futures
import os
import re
import subprocess
import sys

# In the order of the probe's PROBE_<place> numbers.
PLACES = ["text", "box", "setting_row", "menu_row", "message",
          "text_call", "text_braces", "text_cast", "text_offset", "text_alias_call", "text_alias_cast", "text_run",
          "text_forged_home",
          "message_braces", "message_cast", "message_alias_braces", "message_alias_cast", "message_forged_home"]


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


def stopped_at(errors, line):
    """Whether the compiler's first error is the probe's line: an error there,
    or (a constructor refusing at compile time) the evaluation it began
    there."""
    first = re.search(r"^(.*?): error", errors, re.MULTILINE)
    if first is None:
        return False
    if re.fullmatch(rf".*bare_numbers\.cpp:{line}:\d+", first.group(1)):
        return True
    # GCC reports a refusing constructor in its own header, after the line
    # of the probe where the constant evaluation began.
    before = errors[:first.start()]
    return re.search(rf"bare_numbers\.cpp:{line}:\d+:\s+in .constexpr. expansion", before) is not None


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
            elif not stopped_at(errors, line):
                failures.append(f"{place}: the compiler stopped elsewhere than line {line}:\n{errors}")
    for failure in failures:
        print(failure)
    print(f"{len(PLACES)} places and spellings refuse a number: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
