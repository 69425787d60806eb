#!/usr/bin/env python3
"""Short functions in the desktop libraries and tools, short files in the
program: no function of desktop/ or tools/ longer than MAX_FUNCTION_LINES
lines (from the line of its name to its closing brace), no source or header
of the program's folders, the desktop libraries, the tools or the installer
longer than MAX_FILE_LINES lines.

The functions and their extents come from universal-ctags (--fields=+ne: the
line of the definition and of its end; JSON output). LONG_BY_LEAVE names what is still
too long, each with the reason; an entry that is no longer too long fails
the check, so that the list only shrinks. The check first runs on planted
sources (a long free function, a long member function defined out of its
class, a long one defined in its class, a long file) and fails unless it
finds each, and unless it lets a function of exactly the limit pass.

usage: function_lengths.py <source root> [--ctags PATH]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

MAX_FUNCTION_LINES = 80
MAX_FILE_LINES = 800
FUNCTION_FOLDERS = ("desktop", "tools")
FILE_FOLDERS = ("platform", "frame", "geodesy", "navigation", "comm", "mapdb", "mapview", "gis", "ui", "screens",
                "app", "desktop", "tools", "installer")
SUFFIXES = (".cpp", ".h")

# Still too long, to be split: "path" for a file, "path:Scope::Name" for a
# function.
LONG_BY_LEAVE = {}


def sources_under(root, folders):
    out = []
    for folder in folders:
        for directory, subdirs, files in os.walk(os.path.join(root, folder)):
            subdirs.sort()
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    out.append(os.path.relpath(os.path.join(directory, name), root))
    return out


def long_functions(ctags, root, sources):
    """(lines, "path:Scope::Name") of every function definition over the
    limit."""
    if not sources:
        return []
    done = subprocess.run([ctags, "--language-force=C++", "--kinds-C++=f", "--fields=+ne", "--output-format=json",
                           "-L", "-", "-o", "-"], cwd=root, input="\n".join(sources) + "\n", capture_output=True,
                          text=True, check=True)
    found = []
    for line in done.stdout.splitlines():
        tag = json.loads(line)
        if tag.get("_type") != "tag" or tag.get("kind") != "function" or "line" not in tag or "end" not in tag:
            continue
        length = int(tag["end"]) - int(tag["line"]) + 1
        if length <= MAX_FUNCTION_LINES:
            continue
        name, path, scope = tag["name"], tag["path"], tag.get("scope", "")
        # Unnamed namespaces are no part of the name a reader looks for.
        scope = "::".join(s for s in scope.split("::") if s and not s.startswith("__anon"))
        found.append((length, f"{path}:{scope + '::' if scope else ''}{name}"))
    return found


def long_files(root, sources):
    found = []
    for path in sources:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            count = sum(1 for _ in f)
        if count > MAX_FILE_LINES:
            found.append((count, path))
    return found


def findings(ctags, root):
    return (long_functions(ctags, root, sources_under(root, FUNCTION_FOLDERS)),
            long_files(root, sources_under(root, FILE_FOLDERS)))


def body(lines):
    return "".join(f"  total += {i};\n" for i in range(lines))


# A function of n lines: its name's line, n - 2 lines of body, its brace.
PLANTS = {
    "desktop/planted/free.cpp": "namespace ostrel::desktop {\nnamespace {\nint Long() {\n  int total = 0;\n" +
                                body(MAX_FUNCTION_LINES - 2) + "}\n}  // namespace\n}\n",
    "tools/planted_member.cpp": "struct Tool { int Run(); };\nint Tool::Run()\n{\n  int total = 0;\n" +
                                body(MAX_FUNCTION_LINES - 4) + "  return total;\n}\n",
    "desktop/planted/inline.h": "#pragma once\nclass Reader {\n public:\n  int Read() {\n    int total = 0;\n" +
                                body(MAX_FUNCTION_LINES - 2) + "  }\n};\n",
    "desktop/planted/at_limit.cpp": "int AtLimit() {\n  int total = 0;\n" + body(MAX_FUNCTION_LINES - 3) +
                                    "}\n",
    "mapdb/planted/long.cpp": "// a long file\n" * (MAX_FILE_LINES + 1),
    "mapdb/planted/at_limit.cpp": "// a file at the limit\n" * MAX_FILE_LINES,
}
EXPECTED_FUNCTIONS = {"desktop/planted/free.cpp:ostrel::desktop::Long", "tools/planted_member.cpp:Tool::Run",
                      "desktop/planted/inline.h:Reader::Read"}
EXPECTED_FILES = {"mapdb/planted/long.cpp"}


def plants_are_caught(ctags):
    with tempfile.TemporaryDirectory() as root:
        for path, text in PLANTS.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        functions, files = findings(ctags, root)
        return {name for _, name in functions} == EXPECTED_FUNCTIONS and {p for _, p in files} == EXPECTED_FILES, \
            functions, files


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source_dir")
    parser.add_argument("--ctags", default="ctags")
    options = parser.parse_args()
    caught, functions, files = plants_are_caught(options.ctags)
    if not caught:
        print("the check does not find exactly the planted long functions and files:", functions, files)
        return 1
    functions, files = findings(options.ctags, options.source_dir)
    failed = False
    for length, name in sorted(functions, reverse=True):
        if name not in LONG_BY_LEAVE:
            print(f"{name} has {length} lines; at most {MAX_FUNCTION_LINES}: split it into well-named helpers")
            failed = True
    for count, path in sorted(files, reverse=True):
        if path not in LONG_BY_LEAVE:
            print(f"{path} has {count} lines; at most {MAX_FILE_LINES}: split it by what its parts do")
            failed = True
    still = {name for _, name in functions} | {path for _, path in files}
    for name in sorted(set(LONG_BY_LEAVE) - still):
        print(f"{name} is no longer too long: take it off LONG_BY_LEAVE in {os.path.basename(__file__)}")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
