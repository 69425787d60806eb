#!/usr/bin/env python3
"""No two sources that the build may compile as one unit define the same
file-local name: a function, variable, type or alias in an anonymous
namespace, a static function or variable at namespace scope, a variable,
type or alias of a namespace (a const one is file-local without a keyword;
any other would clash at the link), or a macro. Two such functions of one name with different parameters compile in one
unit as overloads and silently change which one a call picks; two such
constants or types stop the unit with a redefinition only when the batch
happens to put them together. A file-local name that another file of the
unit defines in the open (a public function of the same namespace) clashes
in the same way and counts too.

The units are read from the build tree (<build>/generated/units/ and
generated/tests/units/, docs/build.md). The units cut a folder's sources
eight to a unit in the test configuration and not at all in the fuzz
configuration, so the rule holds for every two sources of a folder that has
a unit, whatever the cut. The names come from universal-ctags. The check
first runs on planted pairs (an overload of a static function, a constant
of an anonymous namespace and one of a named namespace, a file-local
function beside a public one, a macro) and fails unless it finds each, and
unless it lets a pair in different namespaces pass.

usage: unit_names.py <source root> <build tree> [--ctags PATH]
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile

# GoogleTest finds a printer of a test's parameter by overload resolution on
# its type: each test file prints its own type with its own PrintTo.
OVERLOADED_BY_DESIGN = {"PrintTo"}
# Macro calls at namespace scope that ctags reads as function definitions.
MACRO_CALL = re.compile(r"^[A-Z][A-Z0-9_]*$")
LOCAL_KINDS = {"function", "variable", "struct", "class", "union", "enum", "typedef", "macro"}


def unit_folders(build_dir):
    """The folders (relative to the source root) of the sources the build
    compiles in units."""
    folders = set()
    for top in ("units", os.path.join("tests", "units")):
        base = os.path.join(build_dir, "generated", top)
        for directory, _, files in os.walk(base):
            for name in files:
                if not name.endswith(".cpp"):
                    continue
                with open(os.path.join(directory, name), encoding="utf-8") as f:
                    for member in re.findall(r'^#include "([^"]+)"', f.read(), flags=re.M):
                        folders.add(os.path.dirname(member))
    return folders


def sources_of(source_dir, folders):
    out = []
    for folder in sorted(folders):
        path = os.path.join(source_dir, folder)
        if os.path.isdir(path):
            out.extend(os.path.join(folder, n) for n in sorted(os.listdir(path)) if n.endswith(".cpp"))
    return out


def read_tags(ctags, source_dir, sources):
    """(folder, namespace, name, file, local) of every definition at namespace
    scope."""
    if not sources:
        return []
    done = subprocess.run([ctags, "--language-force=C++", "--kinds-C++=+d-m-e-n", "--fields=+KZE", "-L", "-",
                           "-o", "-"], cwd=source_dir, input="\n".join(sources) + "\n", capture_output=True,
                          text=True, check=True)
    found = []
    for line in done.stdout.splitlines():
        if line.startswith("!"):
            continue
        parts = line.split("\t")
        if len(parts) < 4:
            continue
        name, path = parts[0], parts[1]
        fields, kind = {}, None
        for part in parts[3:]:
            key, colon, value = part.partition(":")
            if colon:
                fields[key] = value
            elif kind is None:
                kind = part
        kind = fields.get("kind", kind)
        if kind not in LOCAL_KINDS:
            continue
        scope_kind, _, scope = fields.get("scope", "").partition(":")
        if kind == "macro":
            namespace, local = "", True
        elif scope_kind in ("namespace", ""):
            segments = scope.split("::") if scope else []
            # Only a function may be defined in the open by two sources (as
            # overloads declared in headers); a variable or type of the same
            # namespace defined by two sources clashes in any case (a const
            # one is file-local without a keyword).
            local = bool(segments and segments[-1].startswith("__anon")) or "file" in fields or \
                kind != "function"
            namespace = "::".join(s for s in segments if not s.startswith("__anon"))
        else:
            continue  # a member of a class or an enumerator of an enum
        if kind == "function" and MACRO_CALL.match(name) or name in OVERLOADED_BY_DESIGN:
            continue
        found.append((os.path.dirname(path), namespace, name, path, local))
    return found


def clashes(tags):
    by_name = collections.defaultdict(set)
    local = collections.defaultdict(bool)
    for folder, namespace, name, path, is_local in tags:
        by_name[(folder, namespace, name)].add(path)
        local[(folder, namespace, name)] |= is_local
    out = []
    for (folder, namespace, name), paths in sorted(by_name.items()):
        if len(paths) > 1 and local[(folder, namespace, name)]:
            shown = f"{namespace}::{name}" if namespace else name
            out.append(f"{folder}: {shown} is defined by {', '.join(sorted(paths))}")
    return out


PLANTS = {
    "overload": ("namespace ostrel {\nstatic int Scaled(int v) { return v * 2; }\n}\n",
                 "namespace ostrel {\nstatic double Scaled(double v) { return v * 3; }\n}\n"),
    "constant": ("namespace ostrel {\nnamespace {\nconstexpr int kLimit = 4;\n}  // namespace\n}\n",
                 "namespace ostrel::gnss {\n}\nnamespace ostrel {\nnamespace {\nconstexpr long kLimit = 5;\n}\n}\n"),
    "namespace constant": ("namespace ostrel {\nconstexpr int kRows = 4;\n}\n",
                           "namespace ostrel {\nconstexpr int kRows = 5;\n}\n"),
    "beside a public one": ("namespace ostrel {\nint Count(int v) { return v; }\n}\n",
                            "namespace ostrel {\nnamespace {\nint Count(double v) { return int(v); }\n}\n}\n"),
    "macro": ("#define OSTREL_LIMIT 4\n", "#define OSTREL_LIMIT 5\n"),
}
APART = ("namespace ostrel::a {\nnamespace {\nint Twice(int v) { return 2 * v; }\n}\n}\n",
         "namespace ostrel::b {\nnamespace {\nint Twice(int v) { return 2 * v; }\n}\n}\n")


def planted_pairs_are_caught(ctags):
    with tempfile.TemporaryDirectory() as root:
        folders = []
        for i, (first, second) in enumerate(list(PLANTS.values()) + [APART]):
            folder = f"navigation/planted_{i}"
            os.makedirs(os.path.join(root, folder))
            for name, text in (("first.cpp", first), ("second.cpp", second)):
                with open(os.path.join(root, folder, name), "w") as f:
                    f.write(text)
            folders.append(folder)
        found = clashes(read_tags(ctags, root, sources_of(root, folders)))
        missed = [kind for i, kind in enumerate(PLANTS) if not any(f.startswith(folders[i] + ":") for f in found)]
        wrong = [f for f in found if f.startswith(folders[-1] + ":")]
        return missed, wrong


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source_dir")
    parser.add_argument("build_dir")
    parser.add_argument("--ctags", default="ctags")
    options = parser.parse_args()
    missed, wrong = planted_pairs_are_caught(options.ctags)
    if missed or wrong:
        print("the check misses planted pairs:", missed, "or finds a pair in different namespaces:", wrong)
        return 1
    folders = unit_folders(options.build_dir)
    if not folders:
        print("no units in", options.build_dir)
        return 1
    found = clashes(read_tags(options.ctags, options.source_dir, sources_of(options.source_dir, folders)))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
