#!/usr/bin/env python3
"""Holds the program to the stack that docs/layout.md writes down, on what the
build really used.

What it reads:
  - docs/layout.md: the tables headed "| folder | may include |" (the folder
    stack, and the rows of tests/, tools/ and bench/) and, under a heading
    "## <folder>/ ...", that folder's table headed "| subfolder | may include |";
  - the dependencies ninja recorded for every object of the build
    (`ninja -t deps`, in the build and in the builds nested in it): every file
    the compiler opened, however the include was spelt;
  - for every header, the compiler's own dependency list (-MM), run with the
    flags of an object of its folder, so that a header no object of its own
    folder includes is held too;
  - the objects' symbol tables (nm);
  - the link graph the configure step wrote (ostrel_link_graph.json, from
    cmake/ostrel.cmake's ostrel_write_link_graph).

What fails:
  - a file that reaches (directly or through other headers) a file its row
    does not allow; a file the build reached that lies in no row;
  - an object that references a symbol that only objects of rows it may not
    include define;
  - a target that links a target of a row its own row does not allow;
  - a target of the product (a program folder, desktop/, tools/) that links
    a test library by name (GoogleTest, Google Benchmark), which the link
    graph names but the build does not make; the rows keep the desktop
    libraries and the tools off the test code (tests/support/ is in neither
    row);
  - a table that is not ordered (a row may include only rows above it),
    not closed downward, or names what it does not know; OSTREL_LAYERS in
    CMakeLists.txt not in the stack's order; a top-level folder with sources
    and no row; an object the build has not recorded;
  - a UI text (TextId, TextRun) or a kit message type (MessageType) made
    by a bit_cast in the program's folders outside its homes (their
    constructors refuse every other spelling outside the homes when the
    program is compiled); a kit message number or name given twice across
    the message homes.
  Held with --hold-subfolders-and-suites (CTest's layering test passes it;
  without it they are reported and do not fail):
    the subfolder tables (a folder with subfolders and no table, an include
    or a symbol between subfolders that the table does not allow), and the
    suites' rows (a test file that reaches above its suite, a test program
    that links or references above its suite), and the tests' places: a
    test file <stem>_test.cpp of a suite lies beside what it tests, in
    tests/<dir>/ when <dir>/<stem>.h or .cpp is the one program file of
    that name, and every folder of a suite that holds test files mirrors a
    folder of the program.

--report prints every finding and the counts, and never fails.

Usage: check_layering.py [--report] [--hold-subfolders-and-suites]
                         [--ninja NINJA] [--nm NM] SOURCE_DIR BUILD_DIR
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time
from collections import defaultdict

sys.dont_write_bytecode = True

HEADER_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inc", ".ipp", ".tcc")
SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx", ".c")
CODE_SUFFIXES = HEADER_SUFFIXES + SOURCE_SUFFIXES
# Top-level folders that hold no code of the program and need no row.
NOT_CODE = {"scripts", "docs", "cmake", "build", ".git", ".ci"}
SUITE_PATTERN = "tests/<folder>"
LINK_GRAPH = "ostrel_link_graph.json"
HEADER_CACHE = os.path.join("layering", "header_deps.json")
SKIP = 77

TABLE_HEAD = re.compile(r"^\|\s*(folder|subfolder)\s*\|\s*may include\s*\|\s*$")
ROW = re.compile(r"^\|\s*`([^`]+)`[^|]*\|(.*)\|\s*$")
ENTRY = re.compile(r"`([^`]+)`(\s+and below)?")
HEADING = re.compile(r"^(#{2,})\s+(.*)$")
HEADING_FOLDER = re.compile(r"^`?([\w.-]+(?:/[\w.-]+)*)/`?(?:\s|$)")
OBJECT_TARGET = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")
INCLUDE_DIRECTIVE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]')
CANONICAL_INCLUDE = re.compile(r'^#include "[\w.-]+/')


# Test libraries that the link graph names but this build does not make.
TEST_LIBRARY = re.compile(r"^(GTest::|GTest$|gtest(_main)?$|gmock(_main)?$|benchmark::|benchmark$)")
# The rows that are the tests' and the benchmarks' own: they may link them.
TEST_ROWS = ("tests", "bench")


def strip_slash(key):
    return key[:-1] if key.endswith("/") else key


# ---------------------------------------------------------------- the tables

class Table:
    """One table of docs/layout.md: its rows in order, bottom up."""

    def __init__(self, parent, line):
        self.parent = parent          # "" for the folder tables, else the folder
        self.line = line
        self.rows = {}                # key -> [(entry, and_below)]
        self.order = []
        self.row_line = {}


class Layout:
    def __init__(self, path):
        self.path = path
        self.problems = []
        self.root = Table("", 0)      # every "folder" table together
        self.stack = []               # the keys of the table under "## The stack"
        self.subtables = {}           # folder -> Table
        self._read()
        self._allowed_cache = {}

    def _read(self):
        with open(self.path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        section, section_folder, table = "", None, None
        for number, line in enumerate(lines, 1):
            heading = HEADING.match(line)
            if heading:
                section = heading.group(2).strip()
                folder = HEADING_FOLDER.match(section)
                section_folder = strip_slash(folder.group(1)) if folder else None
                table = None
                continue
            head = TABLE_HEAD.match(line)
            if head:
                if head.group(1) == "folder":
                    table = self.root
                else:
                    if section_folder is None:
                        self.problems.append(f"docs/layout.md:{number}: a subfolder table under "
                                             f"\"{section}\", which names no folder")
                        table = Table(None, number)
                    elif section_folder in self.subtables:
                        self.problems.append(f"docs/layout.md:{number}: a second table for {section_folder}/")
                        table = Table(None, number)
                    else:
                        table = self.subtables[section_folder] = Table(section_folder, number)
                continue
            if table is None:
                continue
            if not line.startswith("|"):
                table = None
                continue
            row = ROW.match(line)
            if not row:
                continue
            key = strip_slash(row.group(1))
            entries = [(strip_slash(e), bool(below)) for e, below in ENTRY.findall(row.group(2))]
            if key in table.rows:
                self.problems.append(f"docs/layout.md:{number}: {key}/ has two rows")
                continue
            if table.parent and key != table.parent and not key.startswith(table.parent + "/"):
                self.problems.append(f"docs/layout.md:{number}: {key}/ is not in {table.parent}/")
                continue
            table.rows[key] = entries
            table.order.append(key)
            table.row_line[key] = number
            if table is self.root and section == "The stack":
                self.stack.append(key)

    # ------------------------------------------------------------ the rows

    def is_folder(self, key):
        """A folder of the program: a row of the stack, or a row of the tests,
        tools and benchmarks table that is grouped into subfolders with a
        table of its own (desktop/, the desktop tools' libraries): its
        subfolders and its suite are held as a program folder's."""
        return key in self.stack or (key in self.subtables and key in self.root.rows)

    def suite_folder(self, unit):
        """The program folder whose suite unit is (tests/<folder>), or None."""
        if unit.startswith("tests/") and unit not in self.root.rows:
            folder = unit[len("tests/"):]
            if self.is_folder(folder) and SUITE_PATTERN in self.root.rows:
                return folder
        return None

    def root_unit(self, path):
        """The row a file of the source tree belongs to, or None."""
        parts = path.split("/")
        for n in range(len(parts) - 1, 0, -1):
            key = "/".join(parts[:n])
            if key in self.root.rows and key != SUITE_PATTERN:
                return key
        if len(parts) > 2 and parts[0] == "tests" and self.is_folder(parts[1]) \
                and SUITE_PATTERN in self.root.rows:
            return "tests/" + parts[1]
        return None

    def _entries(self, table, key):
        if table is self.root:
            folder = self.suite_folder(key)
            if folder is not None:
                return self._suite_entries(folder)
        return table.rows.get(key, [])

    def _suite_entries(self, folder):
        entries = []
        for entry, below in self.root.rows[SUITE_PATTERN]:
            if entry == "<folder>":
                entries.append((folder, below))
            elif entry == "tests/<below>":
                for lower in self.allowed(self.root, folder):
                    if self.is_folder(lower):
                        entries.append(("tests/" + lower, False))
            else:
                entries.append((entry, below))
        return entries

    def allowed(self, table, key, trail=()):
        """Every entry row `key` of `table` may include, "and below" expanded."""
        cache_key = (table.parent, key)
        if cache_key in self._allowed_cache:
            return self._allowed_cache[cache_key]
        result = set()
        for entry, below in self._entries(table, key):
            result.add(entry)
            if below and entry not in trail and entry != key:
                if entry in table.rows or (table is self.root and self.suite_folder(entry)):
                    result |= self.allowed(table, entry, trail + (key,))
        if not trail:
            self._allowed_cache[cache_key] = result
        return result

    def allows(self, table, key, unit):
        if unit == key:
            return True
        return any(unit == e or unit.startswith(e + "/") for e in self.allowed(table, key))

    # ------------------------------------------------------------ the rules

    def check_tables(self, subfolders, layers):
        """Problems of the tables themselves: (strict, pending) lists. The rows
        of the program's layers (OSTREL_LAYERS and what they may include) and
        of the subfolder tables must be ordered and closed downward; the
        other rows (the installer, tests, tools, benchmarks) may be narrower
        than what they include, since every file they reach is judged too."""
        strict, pending = list(self.problems), []
        layered_roots = {key for key in self.stack if key in layers}
        for key in list(layered_roots):
            layered_roots |= {e for e in self.allowed(self.root, key) if e in self.stack}
        if not self.stack:
            strict.append("docs/layout.md has no folder table under \"## The stack\"")
        known = set(self.root.rows)

        def check(table, out, allowed_names):
            position = {key: i for i, key in enumerate(table.order)}
            for key in table.order:
                where = f"docs/layout.md:{table.row_line[key]}"
                if key == SUITE_PATTERN:
                    continue
                for entry, _ in table.rows[key]:
                    if entry in ("<folder>", "tests/<below>"):
                        out.append(f"{where}: {entry} is only for the {SUITE_PATTERN}/ row")
                    elif not allowed_names(entry):
                        out.append(f"{where}: {key}/ may include {entry}/, which has no row")
                layered = table is not self.root or key in layered_roots
                if not layered:
                    continue
                for entry in sorted(self.allowed(table, key)):
                    if entry in position and position[entry] >= position[key]:
                        out.append(f"{where}: {key}/ may include {entry}/, which stands above it")
                    if entry in position:
                        missing = self.allowed(table, entry) - self.allowed(table, key) - {key}
                        if missing and position[entry] < position[key]:
                            out.append(f"{where}: {key}/ may include {entry}/ but not what it may "
                                       f"include: {', '.join(m + '/' for m in sorted(missing))}")
                    if table is self.root and not self.is_folder(entry):
                        out.append(f"{where}: the program folder {key}/ may include {entry}/, "
                                   f"which is not a program folder")

        def root_name(entry):
            return entry in known or entry == "tests" or self.suite_folder(entry) is not None \
                or any(k.startswith(entry + "/") for k in known)

        check(self.root, strict, root_name)
        for folder, table in sorted(self.subtables.items()):
            units = subfolders.get(folder)
            out = pending
            if units is None:
                out.append(f"docs/layout.md:{table.line}: a table for {folder}/, which has no subfolders")
                continue
            check(table, out, lambda entry, table=table: entry in table.rows)
            for unit in sorted(units - set(table.rows)):
                what = "its own files" if unit == folder else unit + "/"
                out.append(f"docs/layout.md:{table.line}: {folder}/'s table has no row for {what}")
            for key in table.order:
                if key not in units:
                    out.append(f"docs/layout.md:{table.row_line[key]}: {key}/ has no sources")
        for folder in sorted(set(subfolders) - set(self.subtables)):
            pending.append(f"{folder}/ has subfolders but no table in docs/layout.md")
        return strict, pending


def sub_unit(folder, path):
    """The unit of `path` inside `folder`: folder/<child>, or folder for its own files."""
    rest = path[len(folder) + 1:]
    return folder + "/" + rest.split("/")[0] if "/" in rest else folder


class Edge:
    """Where a dependency of one file on another is judged."""
    __slots__ = ("level", "source", "target", "allowed")

    def __init__(self, level, source, target, allowed):
        self.level = level            # "" for the folder rows, else the folder
        self.source = source          # the unit of the file that depends
        self.target = target          # the unit of the file it depends on
        self.allowed = allowed        # True, False, or None (no table)


def judge(layout, source, target, generated=False):
    """The edge between two files of the tree, or None when they share a unit."""
    a, b = layout.root_unit(source), layout.root_unit(target)
    if a is None or b is None:
        return None               # outside every row: reported on its own
    if a != b:
        return Edge("", a, b, layout.allows(layout.root, a, b))
    if generated or not has_subfolder_rules(layout, a):
        return None
    folder = a
    while True:
        x, y = sub_unit(folder, source), sub_unit(folder, target)
        if x == y:
            if x == folder:
                return None
            folder = x
            continue
        table = layout.subtables.get(folder)
        return Edge(folder, x, y, None if table is None else layout.allows(table, x, y))


# ---------------------------------------------------------------- the tree

def walk_code(root, top_folders):
    """Every file of C/C++ code under the given top-level folders (relative paths)."""
    files = []
    for top in top_folders:
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for dirpath, dirnames, names in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(names):
                if name.endswith(CODE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(dirpath, name), root))
    return files


def has_subfolder_rules(layout, top):
    """A top-level folder whose subfolders are held to a table: a program
    folder, or another folder with a table of its own (desktop/)."""
    return layout.is_folder(top) or top in layout.subtables


def subfolders_of(layout, files):
    """{folder: {units}} for every folder with subfolders that has_subfolder_rules."""
    units = defaultdict(set)
    for path in files:
        top = path.split("/")[0]
        if not has_subfolder_rules(layout, top):
            continue
        parts = path.split("/")
        for depth in range(1, len(parts)):
            folder = "/".join(parts[:depth])
            units[folder].add(sub_unit(folder, path))
    return {folder: u for folder, u in units.items() if any(x != folder for x in u)}


# ---------------------------------------------------------------- the build

class Object:
    __slots__ = ("path", "build", "target", "source", "members", "generated", "deps", "member_deps",
                 "defined", "undefined")

    def __init__(self, path, build, target, source, generated, members=None):
        self.path, self.build, self.target = path, build, target
        self.source, self.generated = source, generated
        # The sources compiled into the object: a unit of the unity build
        # holds several of one folder (source is the first of them).
        self.members = members or [source]
        self.member_deps = {}         # member: the files it opened first in the unit
        self.deps = None
        self.defined, self.undefined = set(), set()


def read_ninja_deps(ninja, build_dir):
    """{object (relative to build_dir): [files]} from ninja's dependency log."""
    result = subprocess.run([ninja, "-C", build_dir, "-t", "deps"], capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"ninja -t deps in {build_dir} failed: {result.stderr.strip()}")
    deps, current = {}, None
    for line in result.stdout.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" ") and ": #deps" in line:
            current = line.split(": #deps", 1)[0]
            deps[current] = []
        elif current is not None:
            deps[current].append(line.strip())
    return deps


def nested_home(build_dir):
    """The source folder of a CMake build, from its cache, or None."""
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    return os.path.realpath(line.split("=", 1)[1].strip())
    except OSError:
        pass
    return None


def parse_depfile(text):
    """The files of a make-rule dependency list (the compiler's -MD / -MM output)."""
    text = text.replace("\\\n", " ")
    files = []
    for rule in text.split("\n"):
        if ":" not in rule:
            continue
        rest = re.split(r":(?:\s|$)", rule, maxsplit=1)
        if len(rest) < 2:
            continue
        for token in re.findall(r"(?:\\ |[^\s])+", rest[1]):
            files.append(token.replace("\\ ", " "))
    return files


class Build:
    def __init__(self, source_dir, build_dir, ninja, layout):
        self.source_dir, self.build_dir, self.layout = source_dir, build_dir, layout
        self.problems = []            # strict
        self.objects = []
        self.commands = []            # (source dir, command, directory) for the header pass
        self.generated_dir = os.path.join(build_dir, "generated")
        self._read(ninja)

    def relative(self, path, base):
        """A file as a path of the source tree, or None (system, generated, outside)."""
        full = os.path.normpath(os.path.join(base, path))
        if full.startswith(self.build_dir + os.sep):
            return None
        if not full.startswith(self.source_dir + os.sep):
            return None
        return os.path.relpath(full, self.source_dir)

    def _source_path(self, full):
        """(path in the tree, generated) for the source file of an object."""
        full = os.path.normpath(full)
        if full.startswith(self.generated_dir + os.sep):
            return os.path.relpath(full, self.generated_dir), True
        if full.startswith(self.source_dir + os.sep) and not full.startswith(self.build_dir + os.sep):
            return os.path.relpath(full, self.source_dir), False
        return None, False

    def _read(self, ninja):
        commands_path = os.path.join(self.build_dir, "compile_commands.json")
        entries = []
        if os.path.exists(commands_path):
            with open(commands_path, encoding="utf-8") as f:
                entries = json.load(f)
        by_output = {}
        for entry in entries:
            args = entry.get("arguments") or shlex.split(entry["command"])
            output = entry.get("output")
            if output is None and "-o" in args:
                output = args[args.index("-o") + 1]
            if output is None:
                continue
            full = os.path.normpath(os.path.join(entry["directory"], output))
            by_output[full] = (os.path.normpath(os.path.join(entry["directory"], entry["file"])), args,
                               entry["directory"])

        # A build nested in the tree (the installer's cross build) is read
        # too when it builds sources of this tree.
        builds = [self.build_dir]
        for dirpath, dirnames, names in os.walk(self.build_dir):
            dirnames[:] = [d for d in dirnames if d != "CMakeFiles" and not d.startswith(".")]
            if dirpath == self.build_dir or "build.ninja" not in names:
                continue
            home = nested_home(dirpath)
            if home is not None and self._source_path(os.path.join(home, "x"))[0] is not None:
                builds.append(dirpath)
            else:
                dirnames[:] = []
        recorded = {}
        for build in builds:
            for obj, files in read_ninja_deps(ninja, build).items():
                recorded[os.path.normpath(os.path.join(build, obj))] = (build, files)

        seen = set()
        for full, (source, args, directory) in sorted(by_output.items()):
            seen.add(full)
            self._add(full, self.build_dir, source, recorded.get(full), args, directory)
        for full, (build, files) in sorted(recorded.items()):
            if full in seen or build == self.build_dir:
                continue
            source = next((f for f in files if f.endswith(SOURCE_SUFFIXES)), None)
            if source is None:
                continue
            self._add(full, build, os.path.normpath(os.path.join(build, source)), (build, files), None, None)
        if not self.objects:
            self.problems.append(f"{self.build_dir} has no compiled objects: configure and build it first")

    def _unity_members(self, full):
        """The sources of the tree that a unit of a unity build includes, or
        None when full is no such unit: a source of the build tree made of
        nothing but comments and includes of sources (by absolute path, as
        CMake writes them, or by their path in the tree)."""
        if not full.startswith(self.build_dir + os.sep) or not os.path.isfile(full):
            return None
        members = []
        with open(full, encoding="utf-8") as f:
            for line in f:
                text = line.strip()
                if not text or text.startswith("//"):
                    continue
                match = re.fullmatch(r'#\s*include\s+"([^"]+)"', text)
                if not match or not match.group(1).endswith(SOURCE_SUFFIXES):
                    return None
                path, generated = self._source_path(os.path.join(self.source_dir, match.group(1)))
                if path is None or generated:
                    return None
                members.append(path)
        return members or None

    def _add(self, full, build, source, recorded, args, directory):
        members = self._unity_members(os.path.normpath(source))
        if members:
            path, generated = members[0], False
            folders = sorted({os.path.dirname(m) for m in members})
            if len(folders) > 1:
                self.problems.append(f"{os.path.relpath(full, self.build_dir)}: one unit of the unity build "
                                     f"mixes folders ({', '.join(folders)}); its rows could not be told apart")
        else:
            path, generated = self._source_path(source)
            if path is None:
                return
        match = OBJECT_TARGET.search(os.path.relpath(full, build))
        target = match.group(1) if match else None
        if build != self.build_dir:
            target = None             # a nested build: its own targets, not the link graph's
        obj = Object(full, build, target, path, generated, members)
        if recorded is None:
            self.problems.append(f"{os.path.relpath(full, self.build_dir)}: no dependencies recorded "
                                 "(build the tree before the check)")
        else:
            obj.deps = set()
            # The compiler lists what it opened in the order it first opened
            # it: in a unit, each file after a source belongs to that source
            # (a header that two sources include, to the first).
            current = obj.members[0]
            for dep in recorded[1]:
                rel = self.relative(dep, recorded[0])
                if rel in obj.members:
                    current = rel
                elif rel is not None:
                    obj.deps.add(rel)
                    obj.member_deps.setdefault(current, set()).add(rel)
        if self.layout.root_unit(path) is None and not generated:
            self.problems.append(f"{path}: compiled, but in no row of docs/layout.md")
        self.objects.append(obj)
        if args is not None and not generated:
            self.commands.append((os.path.dirname(path), args, directory, path))


# ---------------------------------------------------------------- the headers

def header_command(args, header):
    """The compile command of an object turned into a dependency listing of one header."""
    return command_without_source(args) + ["-w", "-MM", "-MG", "-x", "c++", header]


def command_without_source(args):
    """The compile command of an object without the compiler cache in front,
    its source, its output and its dependency file."""
    out, skip = [], False
    for i, arg in enumerate(args):
        if skip:
            skip = False
            continue
        if i == 0 and os.path.basename(arg) in ("ccache", "sccache"):
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD", "-MP") or arg.endswith(SOURCE_SUFFIXES) and not arg.startswith("-"):
            continue
        out.append(arg)
    return out


def header_deps(source_dir, build_dir, build, headers, jobs=4):
    """{header: set of files it reaches} from the compiler, with a cache in the build tree."""
    by_dir = defaultdict(list)
    for directory, args, cwd, _ in build.commands:
        by_dir[directory].append((args, cwd))
    any_command = build.commands[0][1:3] if build.commands else None

    def command_for(header):
        directory = os.path.dirname(header)
        while True:
            if directory in by_dir:
                return by_dir[directory][0]
            if not directory:
                return any_command
            directory = os.path.dirname(directory)

    cache_path = os.path.join(build_dir, HEADER_CACHE)
    try:
        with open(cache_path, encoding="utf-8") as f:
            cache = json.load(f)
    except (OSError, ValueError):
        cache = {}

    def fresh(header, digest):
        entry = cache.get(header)
        if not entry or entry.get("flags") != digest:
            return None
        for path in [header] + entry["deps"]:
            try:
                if os.stat(os.path.join(source_dir, path)).st_mtime > entry["stamp"]:
                    return None
            except OSError:
                return None
        return set(entry["deps"])

    results, todo, failures = {}, [], {}
    for header in headers:
        command = command_for(header)
        if command is None:
            continue
        args = header_command(command[0], os.path.join(source_dir, header))
        digest = hashlib.sha1("\0".join(args).encode()).hexdigest()
        cached = fresh(header, digest)
        if cached is not None:
            results[header] = cached
        else:
            todo.append((header, args, command[1], digest))

    def run(item):
        header, args, cwd, digest = item
        stamp = time.time()
        done = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
        return header, digest, stamp, done

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for header, digest, stamp, done in pool.map(run, todo):
            if done.returncode != 0:
                failures[header] = done.stderr.strip().splitlines()[:1]
                continue
            deps = set()
            for dep in parse_depfile(done.stdout):
                rel = build.relative(dep, os.path.join(source_dir, os.path.dirname(header)))
                if rel is not None and rel != header and os.path.exists(os.path.join(source_dir, rel)):
                    deps.add(rel)
            results[header] = deps
            cache[header] = {"flags": digest, "stamp": stamp, "deps": sorted(deps)}
    if todo:
        os.makedirs(os.path.dirname(cache_path), exist_ok=True)
        with open(cache_path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(cache, f)
        os.replace(cache_path + ".tmp", cache_path)
    return results, failures


# ---------------------------------------------------------------- the symbols

def read_symbols(nm, objects, jobs=4):
    """Fills each object's defined and undefined global symbols."""
    by_path = {obj.path: obj for obj in objects if obj.target is not None}
    paths = sorted(by_path)
    batches = [paths[i:i + 200] for i in range(0, len(paths), 200)]

    def run(batch):
        return subprocess.run([nm, "-A", "-P", "-g"] + batch, capture_output=True, text=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for done in pool.map(run, batches):
            for line in done.stdout.splitlines():
                path, sep, rest = line.partition(": ")
                if not sep:
                    continue
                fields = rest.split()
                if len(fields) < 2 or path not in by_path:
                    continue
                name, kind = fields[0], fields[1]
                if kind == "U":
                    by_path[path].undefined.add(name)
                elif kind not in ("w", "v"):
                    by_path[path].defined.add(name)


def demangle(names):
    names = sorted(set(names))
    if not names:
        return {}
    try:
        done = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
        out = done.stdout.splitlines()
        if len(out) == len(names):
            return dict(zip(names, out))
    except OSError:
        pass
    return {n: n for n in names}


# ---------------------------------------------------------------- the link graph

def read_link_graph(build_dir, build):
    path = os.path.join(build_dir, LINK_GRAPH)
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        graph = json.load(f)
    targets = {}
    for name, target in graph["targets"].items():
        sources = []
        for source in target.get("sources", []):
            if "$<" in source:
                continue
            full = os.path.normpath(os.path.join(target["source_dir"], source))
            rel, generated = build._source_path(full)
            if rel is not None:
                sources.append(rel)
        links = list(dict.fromkeys(target.get("links", []) + target.get("interface", [])))
        targets[name] = {"type": target["type"], "sources": sources, "links": links}
    return targets


def linked_names(item, known):
    item = re.sub(r"::@\([^)]*\)", "", item)
    return [t for t in re.findall(r"[\w.+-]+(?:::[\w.+-]+)*", item) if t in known]


# ---------------------------------------------------------------- the check

class Finding:
    __slots__ = ("kind", "strict", "text", "data")

    def __init__(self, kind, strict, text, data=None):
        self.kind, self.strict, self.text, self.data = kind, strict, text, data or {}


class Result:
    def __init__(self):
        self.findings = []
        self.counts = {}
        self.checked = 0
        self.objects = 0

    def add(self, kind, strict, text, **data):
        self.findings.append(Finding(kind, strict, text, data))

    def of(self, kind):
        return [f for f in self.findings if f.kind == kind]


def reduce_edges(closures):
    """The direct includes of every file: what it reaches less what those reach."""
    direct = {}
    for path, reached in closures.items():
        below = set()
        for other in reached:
            below |= closures.get(other, set())
        direct[path] = reached - below
    return direct


def strongly_connected(nodes, edges):
    index, low, stack, on, result, counter = {}, {}, [], set(), [], [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on.add(node)
        for nxt in sorted(edges.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on.discard(top)
                component.append(top)
                if top == node:
                    break
            result.append(sorted(component))

    sys.setrecursionlimit(max(10000, sys.getrecursionlimit()))
    for node in sorted(nodes):
        if node not in index:
            visit(node)
    return result


def cmake_layers(source_dir):
    try:
        with open(os.path.join(source_dir, "CMakeLists.txt"), encoding="utf-8") as f:
            match = re.search(r"set\(OSTREL_LAYERS([^)]*)\)", f.read())
    except OSError:
        return None
    return match.group(1).split() if match else None


def check(source_dir, build_dir, ninja="ninja", nm="nm", jobs=4):
    source_dir = os.path.realpath(source_dir)
    build_dir = os.path.realpath(build_dir)
    result = Result()
    layout_path = os.path.join(source_dir, "docs", "layout.md")
    if not os.path.exists(layout_path):
        result.add("table", True, "docs/layout.md is missing")
        return result
    layout = Layout(layout_path)

    # The tree: rows for every top-level folder with code, the subfolders.
    tops = sorted(e for e in os.listdir(source_dir)
                  if os.path.isdir(os.path.join(source_dir, e)) and e not in NOT_CODE
                  and not e.startswith("."))
    tree = walk_code(source_dir, tops)
    tree = [p for p in tree if not os.path.join(source_dir, p).startswith(build_dir + os.sep)]
    for top in tops:
        has_code = any(p.startswith(top + "/") for p in tree)
        covered = top in layout.root.rows or any(k.startswith(top + "/") for k in layout.root.rows)
        if has_code and not covered:
            result.add("row", True, f"{top}/ has sources but no row in docs/layout.md")
    subfolders = subfolders_of(layout, tree)
    layers = cmake_layers(source_dir)
    strict_tables, pending_tables = layout.check_tables(subfolders, layers or [])
    for text in strict_tables:
        result.add("table", True, text)
    for text in pending_tables:
        result.add("subfolder-table", False, text)
    if layers is None:
        result.add("table", True, "CMakeLists.txt sets no OSTREL_LAYERS")
    else:
        program = [key for key in layout.stack if key in layers]
        if program != layers:
            result.add("table", True, f"OSTREL_LAYERS ({' '.join(layers)}) is not the stack's order "
                                      f"({' '.join(program)})")

    # The build: objects and what the compiler opened for them.
    build = Build(source_dir, build_dir, ninja, layout)
    result.objects = len(build.objects)
    for text in build.problems:
        result.add("build", True, text)
    closures = {}
    generated = set()
    for obj in build.objects:
        if obj.deps is None:
            continue
        # Each source of a unity unit is held to the files it opened first;
        # the unit's sources lie in one folder and share its rows.
        for key in obj.members:
            if obj.generated:
                generated.add(key)
            closures.setdefault(key, set()).update(obj.member_deps.get(key, set()))
    headers = [p for p in tree if p.endswith(HEADER_SUFFIXES) and layout.root_unit(p) is not None]
    header_closures, failures = header_deps(source_dir, build_dir, build, headers, jobs)
    for header, reached in header_closures.items():
        closures.setdefault(header, set()).update(reached)
    for header, message in sorted(failures.items()):
        result.add("build", True, f"{header}: the compiler could not list its dependencies: "
                                  f"{' '.join(message)}")
    compiled = {member for obj in build.objects for member in obj.members}
    unbuilt = sorted(p for p in tree if p.endswith(SOURCE_SUFFIXES) and p not in compiled
                     and layout.root_unit(p) is not None)
    result.counts["sources not compiled in this build"] = unbuilt

    # Includes: every file against every file it reaches.
    result.checked = sum(1 for path in closures if layout.root_unit(path) is not None)
    direct = reduce_edges(closures)
    include_edges = defaultdict(lambda: defaultdict(list))   # level -> (a, b) -> [(file, header)]
    for path in sorted(closures):
        if layout.root_unit(path) is None:
            continue
        for target in sorted(closures[path]):
            if layout.root_unit(target) is None:
                result.add("row", True, f"{path} reaches {target}, which is in no row of docs/layout.md")
                continue
            edge = judge(layout, path, target, path in generated)
            if edge is None:
                continue
            is_direct = target in direct.get(path, ())
            if is_direct:
                include_edges[edge.level][(edge.source, edge.target)].append((path, target))
            if edge.allowed:
                continue
            if edge.level == "":
                suite = layout.suite_folder(edge.source) is not None
                kind = "suite-include" if suite else "include"
                result.add(kind, not suite, f"{path} reaches {target}: {edge.source}/ may not include "
                                            f"{edge.target}/", file=path, target=target, edge=edge,
                           direct=is_direct)
            elif edge.allowed is False:
                result.add("subfolder-include", False,
                           f"{path} reaches {target}: {edge.source}/ may not include {edge.target}/",
                           file=path, target=target, edge=edge, direct=is_direct)

    # Symbols: every object's undefined symbols against the objects that define them.
    targets = read_link_graph(build_dir, build)
    if targets is None:
        result.add("build", True, f"{build_dir} has no {LINK_GRAPH}: configure it with the project's "
                                  "CMakeLists.txt")
        targets = {}
    read_symbols(nm, build.objects, jobs)
    in_library, of_target = defaultdict(list), defaultdict(list)
    for obj in build.objects:
        if obj.target is not None:
            of_target[obj.target].append(obj)
    libraries = {name for name, t in targets.items() if t["type"] in ("STATIC_LIBRARY", "OBJECT_LIBRARY")}
    for name in libraries:
        for obj in of_target.get(name, ()):
            for symbol in obj.defined:
                in_library[symbol].append(obj)
    link_edges = defaultdict(lambda: defaultdict(set))       # level -> (a, b) -> {symbols}
    for name, objs in sorted(of_target.items()):
        is_library = name in libraries
        own = defaultdict(list)
        if not is_library:
            for obj in objs:
                for symbol in obj.defined:
                    own[symbol].append(obj)
        for obj in objs:
            if layout.root_unit(obj.source) is None:
                continue
            for symbol in obj.undefined:
                definers = [d for d in own.get(symbol, []) + in_library.get(symbol, []) if d is not obj]
                if not definers:
                    continue
                edges = [judge(layout, obj.source, d.source, obj.generated or d.generated) for d in definers]
                if any(e is None or e.allowed for e in edges):
                    for e in edges:
                        if e is not None and e.allowed and e.level:
                            link_edges[e.level][(e.source, e.target)].add(symbol)
                            break
                    continue
                edge = min(edges, key=lambda e: (e.level != "", e.level))
                if edge.level:
                    link_edges[edge.level][(edge.source, edge.target)].add(symbol)
                    if edge.allowed is False:
                        result.add("subfolder-link", False, f"{obj.source} references {symbol}, defined only "
                                   f"in {edge.target}/", file=obj.source, symbol=symbol, edge=edge)
                    continue
                suite = layout.suite_folder(edge.source) is not None
                result.add("suite-link" if suite else "link", not suite,
                           f"{obj.source} references {symbol}, defined only in {edge.target}/ "
                           f"({definers[0].source})", file=obj.source, symbol=symbol, edge=edge,
                           definers=[d.source for d in definers])

    # Programs: what each executable pulls in, against the row of its first source.
    for name, target in sorted(targets.items()):
        if target["type"] != "EXECUTABLE" or not target["sources"] or name not in of_target:
            continue
        row = layout.root_unit(target["sources"][0])
        if row is None:
            continue
        suite = layout.suite_folder(row) is not None
        closure = list(of_target[name])
        members = {id(o) for o in closure}
        defined = set()
        for obj in closure:
            defined |= obj.defined
        reached = defaultdict(lambda: defaultdict(set))       # unit -> via file -> symbols
        i = 0
        while i < len(closure):
            obj = closure[i]
            i += 1
            for symbol in sorted(obj.undefined - defined):
                definers = in_library.get(symbol, [])
                if not definers:
                    continue
                units = {layout.root_unit(d.source) for d in definers}
                if any(u == row or layout.allows(layout.root, row, u) for u in units if u):
                    support = [d for d in definers if not layout.is_folder(layout.root_unit(d.source) or "")]
                    for d in support:
                        if id(d) not in members:
                            members.add(id(d))
                            closure.append(d)
                            defined |= d.defined
                        break
                    continue
                unit = sorted(u for u in units if u)[0] if any(units) else "?"
                reached[unit][obj.source].add(symbol)
        for unit, via in sorted(reached.items()):
            count = sum(len(s) for s in via.values())
            files = ", ".join(sorted(via))
            result.add("suite-program" if suite else "program", not suite,
                       f"{name} ({row}/) references {count} symbols of {unit}/ through {files}",
                       target=name, row=row, unit=unit, via={k: sorted(v) for k, v in via.items()})

    # The link graph: what each target links, through interface libraries.
    def concrete(name, trail):
        target = targets.get(name)
        if target is None:
            return []
        if target["type"] != "INTERFACE_LIBRARY":
            return [(name, trail)]
        found = []
        for item in target["links"]:
            for linked in linked_names(item, targets):
                if linked not in trail:
                    found += concrete(linked, trail + (linked,))
        return found

    for name, target in sorted(targets.items()):
        if target["type"] == "INTERFACE_LIBRARY" or not target["sources"]:
            continue
        row = layout.root_unit(target["sources"][0])
        if row is None:
            continue
        suite = layout.suite_folder(row) is not None
        direct = dict.fromkeys(linked for item in target["links"] for linked in linked_names(item, targets))
        reported = set()
        for linked in direct:
            for other, trail in concrete(linked, (linked,)):
                if other in reported:
                    continue
                reported.add(other)
                sources = targets[other]["sources"]
                other_row = layout.root_unit(sources[0]) if sources else None
                if other_row is None or other_row == row or layout.allows(layout.root, row, other_row):
                    continue
                through = " through " + " -> ".join(trail[:-1]) if len(trail) > 1 else ""
                result.add("suite-cmake" if suite else "cmake", not suite,
                           f"{name} ({row}/) links {other} ({other_row}/){through}",
                           target=name, row=row, linked=other, unit=other_row)

    # Test libraries by name: none in a target of the product.
    for name, target in sorted(targets.items()):
        if not target["sources"]:
            continue
        row = layout.root_unit(target["sources"][0])
        if row is None or row.split("/")[0] in TEST_ROWS:
            continue
        for item in target["links"]:
            linked = re.sub(r"\$<LINK_ONLY:([^>]*)>", r"\1", re.sub(r"::@\([^)]*\)", "", item))
            if TEST_LIBRARY.match(linked):
                result.add("test-link", True, f"{name} ({row}/) links the test library {linked}",
                           target=name, row=row, linked=linked)

    # The tests' places: each beside what it tests.
    for path, text in test_places(source_dir, layout):
        result.add("suite-place", False, text, file=path)

    # The typed numbers: a UI text or a kit message type made by a bit_cast
    # only in its home.
    for kind, path, text in local_numbers(source_dir, tree):
        result.add(kind, True, text, file=path)
    opened = set(tree) | {dep for obj in build.objects if obj.deps for dep in obj.deps}
    for path, text in forged_homes(source_dir, opened, [c[1] for c in build.commands]):
        result.add("forged-home", True, text, file=path)
    # ... and no kit message number or name given twice across its homes.
    for path, text in messages_named_twice(read_homes(source_dir, MESSAGE_HOMES)):
        result.add("message-number", True, text, file=path)

    # What the report counts besides the findings.
    result.include_edges = include_edges
    result.link_edges = link_edges
    result.subfolders = subfolders
    result.layout = layout
    result.tree = tree
    result.source_dir = source_dir
    return result


def test_places(source_dir, layout):
    """Test files of the suites away from what they test: (path, text) pairs.

    A suite mirrors its program folder: tests/<dir>/ for <dir>/. A test file
    <stem>_test.cpp named after a program file <stem>.h or .cpp (the only
    program file of that name) lies in the mirror of that file's folder."""
    folders = [f for f in layout.stack if os.path.isdir(os.path.join(source_dir, f))]
    folders = [f for f in folders if not any(f.startswith(o + "/") for o in folders)]
    homes = defaultdict(set)
    for folder in folders:
        for directory, _, files in os.walk(os.path.join(source_dir, folder)):
            for name in files:
                stem, extension = os.path.splitext(name)
                if extension in (".h", ".cpp"):
                    homes[stem].add(os.path.relpath(directory, source_dir))
    found = []
    for folder in folders:
        suite = os.path.join(source_dir, "tests", folder)
        for directory, _, files in os.walk(suite):
            mirror = os.path.relpath(directory, os.path.join(source_dir, "tests"))
            for name in sorted(files):
                if not name.endswith("_test.cpp"):
                    continue
                path = f"tests/{mirror}/{name}"
                if not os.path.isdir(os.path.join(source_dir, mirror)):
                    found.append((path, f"{path} lies in tests/{mirror}/, which mirrors no folder of the program"))
                    continue
                home = homes.get(name[:-len("_test.cpp")], set())
                if len(home) == 1 and mirror not in home:
                    (where,) = home
                    found.append((path, f"{path} is named after {where}/{name[:-len('_test.cpp')]} "
                                        f"and lies away from it (tests/{where}/)"))
    return sorted(found)


# ---------------------------------------------------------------- the numbers

# A UI text (TextId, TextRun) is made from a number only in its home, where
# the names and the one conversion from outside are, and a kit message type
# (MessageType) only in the kit's base (the kit's messages, the signals'
# conversion) and the homes of the program's messages: their constructors
# refuse, when the program is compiled, a caller in any other file, however
# the construction or cast is spelt (compile_refusals probes each spelling).
# What no constructor sees, these rules find:
#  - a copy of the bytes in the program's folders: a std::bit_cast to
#    anything but an arithmetic type (or an array of one), which covers the
#    types under any alias, decltype or template parameter; a
#    reinterpret_cast to one of the types or an alias of them; a union with
#    a member of one; TextIdFromNumber, the conversion of a number from
#    outside, given a literal;
#  - a caller that passes for a home, anywhere in the tree: a line
#    directive or line marker (#line 1 "frame/texts/text_ids.h", # 1 "...")
#    renames the file that follows for the compiler, and a macro named as a
#    word of a home (#define private public, #define consteval constexpr, a
#    name of the catalogue) changes what the compiler reads there; so is a
#    -D of such a name in a compile command.
# A memcpy (or any write of bytes through a pointer) into one is seen by
# nothing: docs/layout.md says so.
TEXT_HOMES = ("frame/texts/text_ids.h", "frame/texts/text_id.h")
MESSAGE_HOMES = ("platform/gui/base/gui_constants.h", "ui/base/program_messages.h",
                 "screens/common/screen_messages.h")
# Program folders whose code the copy rules hold (tests, tools and
# benchmarks may name a number as a fact of their own).
NUMBER_EXEMPT = ("tests", "tools", "bench", "installer")
# The probes of the checks themselves, which plant what the rules find: the
# layering check's own tree (probe_test.py runs the check on it) and the
# compiler's (compile_refusal_test.py).
PLANTS = ("tests/layering/probe/", "tests/layering/refusals/")
TYPED = {"TextId": ("text-number", TEXT_HOMES), "TextRun": ("text-number", TEXT_HOMES),
         "MessageType": ("message-number", MESSAGE_HOMES)}
BIT_CAST = re.compile(r"\bbit_cast\s*<")
REINTERPRET_CAST = re.compile(r"\breinterpret_cast\s*<([^;{}]*?)>\s*\(")
UNION = re.compile(r"\bunion\b[^;{}()]*\{")
FROM_LITERAL = re.compile(r"\bTextIdFromNumber\s*\(\s*[-+]?\s*\d[\w']*\s*\)")
USING_ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*([^;]+);")
TYPEDEF_ALIAS = re.compile(r"\btypedef\s+([^;]*?)\b(\w+)\s*;")
ALIAS_OF = re.compile(r"\s*(?:const\s+)?(?:[\w:]*::)?(\w+)\s*(?:const\s*)?")
# What a bit_cast of the program may make: a number, a character or a byte,
# or an array of them.
ARITHMETIC = (r"(?:std::)?(?:u?int(?:_least|_fast)?(?:8|16|32|64)_t|u?intptr_t|size_t|ptrdiff_t|byte)|bool|"
              r"char(?:8_t|16_t|32_t)?|wchar_t|float|(?:long )?double|"
              r"(?:(?:signed|unsigned) )?(?:char|short|int|long|long long)(?: int)?|signed|unsigned")
BIT_CAST_TARGET = re.compile(rf"(?:const )?(?:{ARITHMETIC})|std::array<(?:{ARITHMETIC}), ?[\w:]+>")
LINE_DIRECTIVE = re.compile(r"^\s*(?:#|%:)\s*(?:line\b|\d)")
DEFINE = re.compile(r"^\s*(?:#|%:)\s*define\s+(\w+)")
IDENTIFIER = re.compile(r"\b[A-Za-z_]\w*\b")


def code_only(text):
    """text with its comments and the insides of its string and character
    literals blanked (lines kept), so that only code is matched."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def logical_lines(text):
    """(line number, text) of each logical line of code_only text: a line
    that ends in a backslash joined to the next, as the compiler splices
    them."""
    lines, start, parts = [], None, []
    for number, line in enumerate(text.split("\n"), 1):
        if start is None:
            start = number
        if line.endswith("\\"):
            parts.append(line[:-1])
            continue
        parts.append(line)
        lines.append((start, "".join(parts)))
        start, parts = None, []
    if parts:
        lines.append((start, "".join(parts)))
    return lines


def read_code(source_dir, path):
    try:
        with open(os.path.join(source_dir, path), encoding="utf-8", errors="replace") as f:
            return code_only(f.read())
    except OSError:
        return None


def typed_aliases(texts):
    """{alias: typed name} of every alias (using, typedef) of TextId,
    TextRun or MessageType, or of another such alias, in the texts."""
    declared = []
    for text in texts:
        declared += [(m.group(1), m.group(2)) for m in USING_ALIAS.finditer(text)]
        declared += [(m.group(2), m.group(1)) for m in TYPEDEF_ALIAS.finditer(text)]
    aliases = {}
    changed = True
    while changed:
        changed = False
        for name, target in declared:
            match = ALIAS_OF.fullmatch(target)
            if match is None or name in aliases or name in TYPED:
                continue
            typed = match.group(1) if match.group(1) in TYPED else aliases.get(match.group(1))
            if typed is not None:
                aliases[name] = typed
                changed = True
    return aliases


def typed_in(text, aliases):
    """The typed name that text names, itself or through an alias, or None."""
    for word in IDENTIFIER.findall(text):
        if word in TYPED:
            return word, None
        if word in aliases:
            return aliases[word], word
    return None


def template_argument(text, start):
    """The text between the < that ends at start and its closing >."""
    depth, i = 1, start
    while i < len(text) and depth:
        depth += {"<": 1, ">": -1}.get(text[i], 0)
        i += 1
    return text[start:i - 1]


def braced_block(text, start):
    """The text from the { at start to its closing }."""
    depth, i = 0, start
    while i < len(text):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
        if depth == 0:
            break
    return text[start:i]


def local_numbers(source_dir, tree):
    """The UI texts and kit message types made by a copy of the bytes outside
    their homes, in the program's folders. Returns findings as (kind, path,
    text)."""
    found = []
    program = {}
    for path in sorted(tree):
        if path.split("/")[0] in NUMBER_EXEMPT or not path.endswith(CODE_SUFFIXES):
            continue
        text = read_code(source_dir, path)
        if text is not None:
            program[path] = text
    aliases = typed_aliases(program.values())

    def add(name, alias, path, text, at, how):
        kind, homes = TYPED[name]
        through = f" (through the alias {alias})" if alias else ""
        line = text.count("\n", 0, at) + 1
        found.append((kind, path, f"{path}:{line}: a {name}{through} is made by {how} outside its home "
                                  f"({', '.join(homes)})"))

    for path, text in program.items():
        if path in TEXT_HOMES or path in MESSAGE_HOMES:
            continue
        for match in BIT_CAST.finditer(text):
            target = " ".join(template_argument(text, match.end()).split())
            typed = typed_in(target, aliases)
            if typed is not None:
                add(typed[0], typed[1], path, text, match.start(), "a bit_cast")
            elif not BIT_CAST_TARGET.fullmatch(target):
                line = text.count("\n", 0, match.start()) + 1
                found.append(("typed-copy", path, f"{path}:{line}: a bit_cast to {target}, which may be a UI text "
                                                  "or a kit message type: the program's bit_casts name an arithmetic "
                                                  "type"))
        for match in REINTERPRET_CAST.finditer(text):
            typed = typed_in(match.group(1), aliases)
            if typed is not None:
                add(typed[0], typed[1], path, text, match.start(), "a reinterpret_cast")
        for match in UNION.finditer(text):
            typed = typed_in(braced_block(text, match.end() - 1), aliases)
            if typed is not None:
                add(typed[0], typed[1], path, text, match.start(), "a union")
        for match in FROM_LITERAL.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            found.append(("text-number", path, f"{path}:{line}: a TextId is made from a literal by TextIdFromNumber "
                                               "(the conversion of a number from outside): name it in "
                                               "frame/texts/text_ids.h"))
    return found


def forged_homes(source_dir, files, commands):
    """The line directives, and the macros named as a word of a home (in a
    source or a -D of a compile command), that make a caller pass for a home
    of the typed numbers, anywhere in the tree. files: paths in the tree;
    commands: compile command argument lists. Returns (path, text) pairs."""
    homes = {path: read_code(source_dir, path) for path in TEXT_HOMES + MESSAGE_HOMES}
    words = {word for text in homes.values() if text for word in IDENTIFIER.findall(text)}
    found = []
    for path in sorted(files):
        if path.startswith(PLANTS) or homes.get(path) is not None:
            continue
        text = read_code(source_dir, path)
        if text is None:
            continue
        for line, logical in logical_lines(text):
            if LINE_DIRECTIVE.match(logical):
                found.append((path, f"{path}:{line}: a line directive, which renames the file that follows for "
                                    "the compiler (a UI text or kit message type made after it passes for its home's)"))
            define = DEFINE.match(logical)
            if define and define.group(1) in words:
                found.append((path, f"{path}:{line}: a macro {define.group(1)}, a word of the typed numbers' homes, "
                                    "which would change what the compiler reads there"))
    defined = set()
    for args in commands:
        for i, arg in enumerate(args):
            name = args[i + 1] if arg == "-D" and i + 1 < len(args) else arg[2:] if arg.startswith("-D") else None
            if name is not None and re.match(r"\w+", name).group(0) in words:
                defined.add(re.match(r"\w+", name).group(0))
    for name in sorted(defined):
        found.append(("", f"a compile command defines {name}, a word of the typed numbers' homes, which would "
                          "change what the compiler reads there"))
    return found


MESSAGE_DEFINITION = re.compile(r"\bMessageType\s+(kMsg\w+)\s*\{\s*(\d+)\s*\}")


def read_homes(source_dir, homes):
    """{path: code} of the homes that exist."""
    texts = {}
    for path in homes:
        try:
            with open(os.path.join(source_dir, path), encoding="utf-8", errors="replace") as f:
                texts[path] = code_only(f.read())
        except OSError:
            pass
    return texts


def messages_named_twice(texts):
    """The kit message types of the homes (texts: {path: code}) whose number
    or name another one has too: (path, text) pairs (the messages, kMsg...;
    a bound such as the first program message is none). An enum class lets two
    names share a value silently; a window would then take one message for
    the other."""
    found, numbers, names = [], {}, {}
    for path in sorted(texts):
        text = texts[path]
        for match in MESSAGE_DEFINITION.finditer(text):
            name, number = match.group(1), int(match.group(2))
            line = text.count("\n", 0, match.start()) + 1
            where = f"{path}:{line}"
            if number in numbers:
                found.append((path, f"{where}: the message number {number} of {name} is {numbers[number]}'s too"))
            else:
                numbers[number] = f"{name} ({where})"
            if name in names:
                found.append((path, f"{where}: the message {name} is defined twice (first at {names[name]})"))
            else:
                names[name] = where
    return found


# ---------------------------------------------------------------- the report

def text_forms(source_dir, tree):
    """Include directives of the project's folders not written as #include "folder/..."."""
    tops = {p.split("/")[0] for p in tree}
    forms = defaultdict(list)
    for path in tree:
        try:
            with open(os.path.join(source_dir, path), encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
        except OSError:
            continue
        for number, line in enumerate(lines, 1):
            stripped = line.strip()
            if not stripped.startswith("#") or "include" not in stripped:
                continue
            match = INCLUDE_DIRECTIVE.match(line)
            if match is None:
                if re.match(r"^\s*#.*include", line) and not re.match(r"^\s*#\s*(define|if|pragma|error)", line):
                    forms["other spelling"].append(f"{path}:{number}")
                continue
            quote, name = match.groups()
            first = name.split("/")[0]
            if quote == "<" and first in tops:
                forms["angle brackets"].append(f"{path}:{number}")
            elif name.startswith("."):
                forms["relative path"].append(f"{path}:{number}")
            elif quote == '"' and not CANONICAL_INCLUDE.match(line.strip().replace("# include", "#include")) \
                    and "/" in name and first not in tops:
                forms["not from the root"].append(f"{path}:{number}")
    return forms


def report(result, out=None):
    layout = result.layout
    w = (out or sys.stdout).write
    counts = {}

    def heading(text):
        w(f"\n== {text}\n")

    heading("Include forms that a reading of the source text lets slip")
    w("n/a: the check reads the files the compiler opened (ninja's dependency log for every object,\n"
      "the compiler's -MM for every header); tests/layering/probe_test.py holds the seven forms.\n")
    rowed = [p for p in result.tree if layout.root_unit(p) is not None]
    forms = text_forms(result.source_dir, rowed)
    w(f"include directives in the tree not written as #include \"folder/...\": "
      f"{sum(len(v) for v in forms.values())}\n")
    for form, where in sorted(forms.items()):
        w(f"  {form}: {len(where)} ({', '.join(where[:5])}{' ...' if len(where) > 5 else ''})\n")
    counts["slipping forms"] = "n/a (deps read)"

    heading("Table and build problems")
    for kind in ("table", "row", "build"):
        for f in result.of(kind):
            w(f"  {f.text}\n")
    unbuilt = result.counts.get("sources not compiled in this build", [])
    if unbuilt:
        tops = defaultdict(int)
        for p in unbuilt:
            tops[layout.root_unit(p) or p.split("/")[0]] += 1
        w("sources this build does not compile (not checked): " +
          ", ".join(f"{k}/ {v}" for k, v in sorted(tops.items())) + "\n")

    heading("Upward includes between folders (by the folder rows)")
    per = defaultdict(lambda: defaultdict(set))
    direct = defaultdict(list)
    for f in result.of("include"):
        per[f.data["edge"].source][f.data["edge"].target].add(f.data["file"])
        if f.data["direct"]:
            direct[f.data["edge"].source].append(f"{f.data['file']} -> {f.data['target']}")
    total = 0
    for unit in sorted(per):
        files = set().union(*per[unit].values())
        total += len(direct[unit])
        w(f"{unit}/: {len(files)} files reach above, {len(direct[unit])} direct includes: " +
          ", ".join(f"{t}/ ({len(s)} files)" for t, s in sorted(per[unit].items())) + "\n")
        for line in sorted(direct[unit]):
            w(f"    {line}\n")
    if not per:
        w("none\n")
    counts["upward includes (direct)"] = total

    heading("Upward link references (a symbol only a folder above defines)")
    links = result.of("link")
    names = demangle(f.data["symbol"] for f in links + result.of("suite-link") + result.of("subfolder-link"))
    per_link = defaultdict(list)
    for f in links:
        per_link[(f.data["edge"].source, f.data["edge"].target)].append(f)
    for (a, b), found in sorted(per_link.items()):
        w(f"{a}/ -> {b}/: {len(found)} references\n")
        for f in sorted(found, key=lambda f: f.data["file"]):
            w(f"    {f.data['file']}: {names.get(f.data['symbol'], f.data['symbol'])}\n")
    if not per_link:
        w("none\n")
    counts["upward link references"] = len(links)

    def listing(*kinds):
        found = [f for kind in kinds for f in result.of(kind)]
        for f in found:
            w(f"  {'' if f.strict else '(suite) '}{f.text}\n")
        if not found:
            w("none\n")

    heading("Links in the CMake link graph against the rows, and test libraries linked by the product")
    listing("cmake", "suite-cmake", "test-link")
    counts["upward CMake links"] = len(result.of("cmake"))
    counts["suite programs linking above their suite (CMake)"] = len(
        {f.data["target"] for f in result.of("suite-cmake")})

    heading("Programs referencing symbols above their row (their objects and the support they pull)")
    listing("program", "suite-program")
    counts["programs referencing above their row"] = len({f.data["target"] for f in result.of("program")})
    counts["suite programs referencing above their suite"] = len(
        {f.data["target"] for f in result.of("suite-program")})

    heading("Subfolders: cycles per folder (units, and the edges inside each cycle)")
    w("An edge a -> b: i direct includes (from files of a), s symbols referenced; thinnest first.\n")
    cycles_total, folders_with_cycles = 0, 0
    for folder in sorted(result.subfolders):
        units = result.subfolders[folder]
        inc = result.include_edges.get(folder, {})
        sym = result.link_edges.get(folder, {})
        graph = defaultdict(set)
        for (a, b) in list(inc) + list(sym):
            graph[a].add(b)
        components = [c for c in strongly_connected(units, graph) if len(c) > 1]
        table = "table" if folder in layout.subtables else "no table"
        if not components:
            continue
        folders_with_cycles += 1
        cycles_total += len(components)
        w(f"{folder}/ ({table}; {len(units)} units): {len(components)} cycles\n")
        for component in components:
            members = set(component)
            w("  cycle: " + ", ".join(short(folder, u) for u in component) + "\n")
            edges = []
            for (a, b) in set(inc) | set(sym):
                if a in members and b in members:
                    edges.append((len(inc.get((a, b), [])), len(sym.get((a, b), ())), a, b))
            for n_inc, n_sym, a, b in sorted(edges):
                sample = inc.get((a, b), [])
                shown = "; ".join(f"{x} -> {y}" for x, y in sorted(sample)[:3])
                more = " ..." if len(sample) > 3 else ""
                w(f"    {short(folder, a)} -> {short(folder, b)}: {n_inc} includes, {n_sym} symbols"
                  f"{': ' + shown + more if shown else ''}\n")
    if not folders_with_cycles:
        w("none\n")
    counts["subfolder cycles"] = f"{cycles_total} in {folders_with_cycles} folders"
    missing = [f.text for f in result.of("subfolder-table")]
    counts["folders with subfolders and no table"] = sum(1 for t in missing if "but no table" in t)

    heading("Subfolder tables: problems, and includes and symbols they do not allow")
    for kind in ("subfolder-table", "subfolder-include", "subfolder-link"):
        for f in result.of(kind):
            if kind == "subfolder-include" and not f.data["direct"]:
                continue
            w(f"  {f.text}\n")
    counts["subfolder includes not allowed (direct)"] = sum(
        1 for f in result.of("subfolder-include") if f.data["direct"])
    counts["subfolder link references not allowed"] = len(result.of("subfolder-link"))

    heading("Test files reaching above their suite")
    suites = defaultdict(lambda: defaultdict(set))
    for f in result.of("suite-include"):
        suites[f.data["edge"].source][f.data["file"]].add(f.data["edge"].target)
    files_above = 0
    for suite in sorted(suites):
        w(f"{suite}/: {len(suites[suite])} files\n")
        for path, units in sorted(suites[suite].items()):
            w(f"    {path}: {', '.join(u + '/' for u in sorted(units))}\n")
        files_above += len(suites[suite])
    if not suites:
        w("none\n")
    counts["test files reaching above their suite"] = files_above
    counts["suite link references above their suite"] = len(result.of("suite-link"))

    heading("Test files away from what they test")
    listing("suite-place")
    counts["test files away from what they test"] = len(result.of("suite-place"))

    heading("UI texts and kit message types made by a copy of bytes outside their homes, messages named twice, "
            "callers passing for a home")
    listing("text-number", "message-number", "typed-copy", "forged-home")
    counts["UI texts made by a copy of bytes outside their home"] = len(result.of("text-number"))
    counts["kit message types made by a copy of bytes or named twice"] = len(result.of("message-number"))
    counts["bit_casts to what may be a typed number"] = len(result.of("typed-copy"))
    counts["line directives and macros that pass for a home"] = len(result.of("forged-home"))

    heading("Counts")
    for key, value in counts.items():
        w(f"  {key}: {value}\n")
    strict = [f for f in result.findings if f.strict]
    pending = [f for f in result.findings if not f.strict]
    w(f"  strict problems: {len(strict)}; held only with --hold-subfolders-and-suites: {len(pending)}\n")


def short(folder, unit):
    return "(own files)" if unit == folder else unit[len(folder) + 1:] + "/"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("source_dir")
    parser.add_argument("build_dir")
    parser.add_argument("--report", action="store_true", help="print every finding and the counts; never fail")
    parser.add_argument("--hold-subfolders-and-suites", action="store_true",
                        help="fail on the subfolder tables and the suites' rows too")
    parser.add_argument("--ninja", default="ninja")
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args(argv)
    if not os.path.exists(os.path.join(args.build_dir, "build.ninja")):
        print(f"{args.build_dir} is not a Ninja build: the check reads ninja's dependency log")
        return SKIP
    result = check(args.source_dir, args.build_dir, args.ninja, args.nm, args.jobs)
    if args.report and hasattr(result, "layout"):
        report(result)
        return 0
    held = [f for f in result.findings if f.strict or args.hold_subfolders_and_suites]
    for f in held:
        print(f.text)
    waiting = len(result.findings) - len(held)
    print(f"{result.objects} objects, {result.checked} files checked: {len(held)} problems"
          + (f"; {waiting} more once --hold-subfolders-and-suites is on (see --report)" if waiting else ""))
    return 1 if held else 0


if __name__ == "__main__":
    sys.exit(main())
