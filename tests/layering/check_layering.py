#!/usr/bin/env python3
"""Holds the program's folders to the stack that docs/layout.md writes down.

The table under "## The stack" in docs/layout.md gives, for every folder of
the program, the folders it may include. This check fails when
  - a quoted #include of a source file in one of those folders names a
    top-level folder that its row does not allow (an include up the stack,
    or into tests/, tools/ ...);
  - the table allows a cycle between two folders;
  - a top-level folder with C++ sources is neither in the table nor one of
    the folders outside the program (tests, bench, tools, build trees);
  - the libraries' link stack in CMakeLists.txt (OSTREL_LAYERS) is not the
    table's order.
There is no exception list. Usage: check_layering.py [SOURCE_DIR]
"""
import os
import re
import sys

OUTSIDE_THE_PROGRAM = {"tests", "bench", "tools", "scripts", "docs", "cmake", "build"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROW = re.compile(r"^\|\s*`([\w/]+)/`\s*\|(.*)\|\s*$")
FOLDER = re.compile(r"`([\w/]+)/`")


def read_stack(layout_path):
    """The table's rows in order: [(folder, {folders it may include})]."""
    rows, in_section = [], False
    with open(layout_path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                in_section = line.strip() == "## The stack"
                continue
            match = ROW.match(line) if in_section else None
            if match:
                folder = match.group(1)
                allowed = set(FOLDER.findall(match.group(2))) | {folder}
                rows.append((folder, allowed))
    return rows


def find_cycle(allowed):
    """A cycle of distinct folders that may include each other, or None."""
    state, path = {}, []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(allowed.get(node, ())):
            if nxt == node or nxt not in allowed:
                continue
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt)
                if cycle:
                    return cycle
        path.pop()
        state[node] = "done"
        return None

    for node in sorted(allowed):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def cmake_layers(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        match = re.search(r"set\(OSTREL_LAYERS([^)]*)\)", f.read())
    return match.group(1).split() if match else None


def top_folders_with_sources(root):
    found = set()
    for entry in os.listdir(root):
        path = os.path.join(root, entry)
        if entry.startswith(".") or not os.path.isdir(path) or entry in OUTSIDE_THE_PROGRAM:
            continue
        for _, _, files in os.walk(path):
            if any(name.endswith(SOURCE_SUFFIXES) for name in files):
                found.add(entry)
                break
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    rows = read_stack(os.path.join(root, "docs", "layout.md"))
    problems = []
    if not rows:
        print("docs/layout.md has no table under \"## The stack\"")
        return 1
    allowed = dict(rows)
    top_level = {entry for entry in os.listdir(root) if os.path.isdir(os.path.join(root, entry))}

    for folder in sorted(top_folders_with_sources(root) - set(allowed)):
        problems.append(f"{folder}/ has sources but no row in the stack of docs/layout.md")

    cycle = find_cycle(allowed)
    if cycle:
        problems.append("the stack allows a cycle: " + " -> ".join(f"{c}/" for c in cycle))

    layers = cmake_layers(root)
    program = [folder for folder, _ in rows if folder in (layers or [])]
    if layers is None:
        problems.append("CMakeLists.txt sets no OSTREL_LAYERS")
    elif program != layers:
        problems.append(f"OSTREL_LAYERS ({' '.join(layers)}) is not the stack's order ({' '.join(program)})")
    else:
        for lower_index, lower in enumerate(layers):
            for upper in layers[lower_index + 1:]:
                if lower not in allowed[upper] or upper in allowed[lower]:
                    problems.append(f"OSTREL_LAYERS links {upper}/ over {lower}/, which the table does not")

    checked = 0
    for folder, may in rows:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                relative = os.path.relpath(path, root)
                checked += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match or "/" not in match.group(1):
                            continue
                        target = match.group(1).split("/")[0]
                        if target in top_level and target not in may:
                            problems.append(f"{relative}:{number}: {folder}/ may not include {match.group(1)}")

    for problem in problems:
        print(problem)
    print(f"{checked} files of {len(rows)} folders checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
