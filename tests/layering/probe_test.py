#!/usr/bin/env python3
"""The layering check's own test: builds the probe tree (tests/layering/probe)
with CMake and Ninja, as the program is built, and runs the check on it.

The check must find every probe, and nothing else:
  - each spelling of an include from frame/probe/ that reaches gis/ (angle
    brackets, a relative path, a dot prefix, a comment inside the directive,
    a line continuation, a macro, a .hh header), and a frame/ header that no
    frame/ file includes;
  - a call from frame/ to a function only gis/ defines, declared locally;
  - target_link_libraries(ostrel_frame PUBLIC ostrel_gis);
  - frame/base/ reaching frame/probe/, which frame/'s table sets above it,
    and, once that table is gone, frame/ with subfolders and no table;
  - a row of the stack, and one of frame/'s table, naming a row above it;
  - a test file away from the program file it is named after, and one in a
    folder that mirrors none of the program;
  - a source compiled in a unity unit after a neighbour that reaches gis/
    (found, and put down to that source alone);
  - a UI text and a kit message type made by a copy of their bytes outside
    their homes: a bit_cast (by name, through aliases, to a decltype), a
    reinterpret_cast, a union, and TextIdFromNumber given a literal
    (NUMBER_PROBES); the homes, the uses of the named ones and copies of
    plain numbers pass;
  - each spelling of a line directive that names the catalogue, and the
    macros named as words of it, in a source and in a compile command
    (FORGED_PROBES);
  - a desktop file and a tool that include the test support, a desktop
    library and a tool that link it, and a tool that links a test library
    (GoogleTest) by name (TEST_CODE_PROBES);
  - a desktop file and a tool that include the composition root (app/), and
    a desktop library and a tool that link it: the desktop libraries and
    the tools stand on the session layer, beside it (APP_PROBES).

Usage: probe_test.py [--ninja N] [--nm N] [--cmake C] [--cxx CXX] SOURCE_DIR WORK_DIR
"""
import argparse
import io
import os
import shutil
import subprocess
import sys
from contextlib import redirect_stdout

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering  # noqa: E402

# The typed numbers made by a copy of their bytes outside their homes: the
# start of each finding, and what it probes.
NUMBER_PROBES = [
    ("frame/probe/typed_numbers.cpp:19: a TextId is made by a bit_cast outside its home", "a UI text by a bit_cast"),
    ("frame/probe/typed_numbers.cpp:23: a MessageType is made by a bit_cast outside its home",
     "a kit message type by a bit_cast"),
    ("frame/probe/typed_numbers.cpp:29: a TextId (through the alias Caption) is made by a bit_cast",
     "a UI text by a bit_cast through an alias of an alias"),
    ("frame/probe/typed_numbers.cpp:32: a bit_cast to std::remove_cv_t<decltype(text::kXte)>, which may be",
     "a UI text by a bit_cast to a decltype"),
    ("frame/probe/typed_numbers.cpp:36: a MessageType (through the alias Kind) is made by a reinterpret_cast",
     "a kit message type by a reinterpret_cast through an alias"),
    ("frame/probe/typed_numbers.cpp:39: a TextId is made by a union", "a UI text by a union"),
    ("frame/probe/typed_numbers.cpp:46: a TextId is made from a literal by TextIdFromNumber",
     "a UI text from a literal by the conversion of numbers from outside"),
]
# The callers that pass for a home: each line directive's spelling, each
# macro named as a word of the catalogue, and the compile command's.
FORGED_PROBES = [
    ("frame/probe/line_directives.cpp:10: a line directive", "#line"),
    ("frame/probe/line_directives.cpp:15: a line directive", "a GNU line marker"),
    ("frame/probe/line_directives.cpp:20: a line directive", "%:line"),
    ("frame/probe/line_directives.cpp:25: a line directive", "a comment inside a line directive"),
    ("frame/probe/line_directives.cpp:30: a line directive", "a line directive spliced over two lines"),
    ("frame/probe/home_macros.cpp:6: a macro private", "#define private public"),
    ("frame/probe/home_macros.cpp:7: a macro consteval", "#define consteval constexpr"),
    ("frame/probe/home_macros.cpp:8: a macro kXte", "a macro rewriting a line of the catalogue"),
    ("a compile command defines number_", "-Dnumber_=number_"),
]
# The product on test code: the files that include the test support, and
# the targets that link it or a test library.
TEST_CODE_PROBES = {
    "includes": ["desktop/support_include.cpp", "tools/probe_tool.cpp"],
    "links": [("ostrel_desktop_probe", "ostrel_test_support"), ("probe_tool", "ostrel_test_support")],
    "test libraries": [("probe_tool", "GTest::gtest")],
}
# The product on the composition root: the files that include app/ and the
# targets that link it.
APP_PROBES = {
    "includes": ["desktop/app_include.cpp", "tools/app_tool.cpp"],
    "links": [("ostrel_desktop_onapp", "ostrel_app"), ("app_tool", "ostrel_app")],
}
SPELLINGS = ["angle_brackets", "relative_path", "dot_prefix", "comment_in_directive",
             "line_continuation", "macro_include", "hh_header"]
GIS_FUNCTION = "_ZN5probe11GisFunctionEv"


def build_probe_tree(args):
    source = os.path.join(args.work_dir, "src")
    build = os.path.join(args.work_dir, "build")
    shutil.rmtree(args.work_dir, ignore_errors=True)
    shutil.copytree(os.path.join(args.source_dir, "tests", "layering", "probe"), source)
    configure = [args.cmake, "-S", source, "-B", build, "-G", "Ninja",
                 f"-DCMAKE_MAKE_PROGRAM={args.ninja}",
                 f"-DOSTREL_CMAKE_DIR={os.path.join(args.source_dir, 'cmake')}"]
    if args.cxx:
        configure.append(f"-DCMAKE_CXX_COMPILER={args.cxx}")
    for command in (configure, [args.cmake, "--build", build]):
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit(f"{' '.join(command)} failed:\n{done.stdout}\n{done.stderr}")
    return source, build


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source_dir")
    parser.add_argument("work_dir")
    parser.add_argument("--ninja", default="ninja")
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cxx", default=None)
    args = parser.parse_args()
    args.source_dir = os.path.abspath(args.source_dir)
    args.work_dir = os.path.abspath(args.work_dir)
    source, build = build_probe_tree(args)
    failures = []

    def expect(condition, text):
        if not condition:
            failures.append(text)

    result = check_layering.check(source, build, args.ninja, args.nm)
    findings = result.findings
    strict = [f for f in findings if f.strict]

    # Every spelling, and the header no frame/ file includes, reaches gis/.
    includes = {f.data["file"]: f for f in strict if f.kind == "include"}
    probes = {f"frame/probe/{name}.cpp" for name in SPELLINGS} | {"frame/probe/header_only.h",
                                                                   "frame/probe/unity_second.cpp"}
    for probe in sorted(probes):
        found = includes.get(probe)
        expect(found is not None and found.data["edge"].target == "gis",
               f"{probe}: its include of gis/ passed the check")
    # A desktop file and a tool on the test support.
    for probe in TEST_CODE_PROBES["includes"]:
        found = includes.get(probe)
        expect(found is not None and found.data["edge"].target == "tests/support",
               f"{probe}: its include of tests/support/ passed the check")
    probes |= set(TEST_CODE_PROBES["includes"])
    # A desktop file and a tool on the composition root.
    for probe in APP_PROBES["includes"]:
        found = includes.get(probe)
        expect(found is not None and found.data["edge"].target == "app",
               f"{probe}: its include of app/ passed the check")
    probes |= set(APP_PROBES["includes"])
    # unity_first.cpp shares unity_second.cpp's object and is no finding.
    extra = sorted(set(includes) - probes)
    expect(not extra, f"include findings beyond the probes: {extra}")

    # The call up the stack, declared locally: found by its symbol, not by an include.
    links = [f for f in strict if f.kind == "link"]
    expect(any(f.data["file"] == "frame/probe/upward_call.cpp" and f.data["symbol"] == GIS_FUNCTION
               for f in links), "frame/probe/upward_call.cpp: its call of gis/ passed the check")
    expect(len(links) == 1, f"link findings beyond the probe: {[f.text for f in links]}")

    # The link up the stack in the CMake link graph; gis/ linking frame/ is no finding.
    # The desktop library's and the tool's links of the test support are found.
    cmake = [f for f in strict if f.kind == "cmake"]
    expected = sorted([("ostrel_frame", "ostrel_gis")] + TEST_CODE_PROBES["links"] + APP_PROBES["links"])
    expect(sorted((f.data["target"], f.data["linked"]) for f in cmake) == expected,
           f"the CMake link findings are not {expected}: {[f.text for f in cmake]}")
    # A test library linked by a tool, by name.
    tests = [(f.data["target"], f.data["linked"]) for f in strict if f.kind == "test-link"]
    expect(tests == TEST_CODE_PROBES["test libraries"],
           f"the test library links found are not {TEST_CODE_PROBES['test libraries']}: {tests}")

    # The typed numbers: each made by a copy of its bytes outside its home
    # is found, the homes, the uses of the named ones and the copies of plain
    # numbers are not; each line directive and macro that passes for a home
    # is found, and nothing else.
    for kinds, planted in ((("text-number", "message-number", "typed-copy"), NUMBER_PROBES),
                           (("forged-home",), FORGED_PROBES)):
        numbers = sorted(f.text for f in strict if f.kind in kinds)
        for probe, what in planted:
            expect(any(t.startswith(probe) for t in numbers), f"{what} passed the check ({probe})")
        expect(len(numbers) == len(planted), f"the findings are not the probes alone: {numbers}")

    # A kit message number or name given twice across the homes is found;
    # the program's own homes give none.
    planted = check_layering.messages_named_twice({
        "platform/gui/base/gui_constants.h": "constexpr MessageType kMsgA{1};\nconstexpr MessageType kMsgB{2};\n",
        "ui/base/program_messages.h": "constexpr gui::MessageType kMsgC{2};\nconstexpr gui::MessageType kMsgA{9};\n"})
    expect([text for _, text in planted] == [
        "ui/base/program_messages.h:1: the message number 2 of kMsgC is kMsgB (platform/gui/base/gui_constants.h:2)'s too",
        "ui/base/program_messages.h:2: the message kMsgA is defined twice (first at platform/gui/base/gui_constants.h:1)"],
        f"messages named twice were not each found: {planted}")
    homes = check_layering.read_homes(args.source_dir, check_layering.MESSAGE_HOMES)
    expect(len(homes) == len(check_layering.MESSAGE_HOMES) and
           sum(len(check_layering.MESSAGE_DEFINITION.findall(t)) for t in homes.values()) > 60,
           "the program's message homes were not read")
    expect(not check_layering.messages_named_twice(homes),
           f"the program's messages: {check_layering.messages_named_twice(homes)}")

    other = [f.text for f in strict
             if f.kind not in ("include", "link", "cmake", "test-link", "text-number", "message-number", "typed-copy",
                               "forged-home")]
    expect(not other, f"other strict findings: {other}")

    # Inside frame/, its table holds the subfolders, but only when asked to.
    sideways = [f for f in findings if f.kind == "subfolder-include"]
    expect([(f.data["file"], f.strict) for f in sideways] == [("frame/base/reach_sideways.cpp", False)],
           f"the subfolder findings are not frame/base/reach_sideways.cpp alone: {[f.text for f in sideways]}")

    # The command line fails on them in strict mode, and not in report mode.
    with redirect_stdout(io.StringIO()) as out:
        code = check_layering.main(["--ninja", args.ninja, "--nm", args.nm, source, build])
    expect(code == 1, f"the check passed the probes (exit {code}):\n{out.getvalue()}")
    with redirect_stdout(io.StringIO()) as out:
        code = check_layering.main(["--report", "--ninja", args.ninja, "--nm", args.nm, source, build])
    expect(code == 0 and "frame/probe/macro_include.cpp" in out.getvalue(),
           f"the report failed or left out a probe (exit {code})")

    layout = os.path.join(source, "docs", "layout.md")
    with open(layout, encoding="utf-8") as f:
        text = f.read()

    def findings_with(layout_text, kind):
        with open(layout, "w", encoding="utf-8") as f:
            f.write(layout_text)
        return [f.text for f in check_layering.check(source, build, args.ninja, args.nm).findings
                if f.kind == kind]

    # A table whose row names a row above it, in the stack and in a folder.
    upward = text.replace("| `frame/` | |", "| `frame/` | `gis/` |")
    expect(any("frame/ may include gis/, which stands above it" in t for t in findings_with(upward, "table")),
           "the stack's frame/ row naming gis/ passed")
    upward = text.replace("| `frame/base/` | `frame/texts/` |", "| `frame/base/` | `frame/probe/`, `frame/texts/` |")
    expect(any("frame/base/ may include frame/probe/, which stands above it" in t
               for t in findings_with(upward, "subfolder-table")),
           "frame/'s table naming a row above passed")

    # Without frame/'s table, frame/ has subfolders and no table.
    with open(layout, "w", encoding="utf-8") as f:
        f.write(text[:text.index("## frame/")])
    result = check_layering.check(source, build, args.ninja, args.nm)
    tables = [f.text for f in result.findings if f.kind == "subfolder-table"]
    expect(tables == ["frame/ has subfolders but no table in docs/layout.md"],
           f"frame/ without a table: {tables}")
    with redirect_stdout(io.StringIO()) as out:
        code = check_layering.main(["--hold-subfolders-and-suites", "--ninja", args.ninja, "--nm", args.nm,
                                    source, build])
    expect(code == 1 and "frame/ has subfolders but no table" in out.getvalue(),
           "--hold-subfolders-and-suites passed a folder without its table")

    # The tests' places: a test named after a program file lies beside it,
    # in a folder that mirrors one of the program.
    places = os.path.join(args.work_dir, "places")
    for path in ("frame/base/clock.h", "frame/time/zone.cpp", "tests/frame/base/clock_test.cpp",
                 "tests/frame/time/clock_test.cpp", "tests/frame/base/helper_test.cpp",
                 "tests/frame/nowhere/zone_test.cpp", "tests/frame/time/zone_fixture.h"):
        os.makedirs(os.path.dirname(os.path.join(places, path)), exist_ok=True)
        open(os.path.join(places, path), "w").close()
    misplaced = [path for path, _ in check_layering.test_places(places, check_layering.Layout(layout))]
    expect(misplaced == ["tests/frame/nowhere/zone_test.cpp", "tests/frame/time/clock_test.cpp"],
           f"the tests' places: {misplaced}")

    for failure in failures:
        print(failure)
    print(f"{len(SPELLINGS)} spellings, a header, an upward call, an upward link, {len(NUMBER_PROBES)} typed "
          f"number probes, {len(FORGED_PROBES)} forged homes, {sum(len(v) for v in TEST_CODE_PROBES.values())} on "
          f"test code, {sum(len(v) for v in APP_PROBES.values())} on the composition root: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
