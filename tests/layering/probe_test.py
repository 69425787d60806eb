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
  - a UI text number outside frame/texts/text_ids.h in every spelling
    that reaches GetUiMessage (TEXT_PROBES: a constant set with = or with
    braces, a bare number in the call, a table reached through a row, a
    table or a number handed to a function of another file, rows a
    function hands out, a lambda's parameter, a member, a returned number),
    and nothing in the pixel rows beside named texts, in the findings or
    the report;
  - a window message number outside its homes (MESSAGE_PROBES: kMsg
    constants set with = or braces, one under another name, 16384 itself)
    and one named twice (the numbers named in their homes pass).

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

# Each spelling of a text number outside frame/texts/text_ids.h: the start
# of its finding, and what it probes.
TEXT_PROBES = [
    ("frame/probe/text_numbers.cpp: GetUiMessage takes the bare number 855", "a bare number in a GetUiMessage call"),
    ("frame/probe/text_numbers.cpp:11: kTitleXte holds UI text numbers", "a constant set with ="),
    ("frame/probe/text_numbers.cpp:19: ProbeTopicTable holds UI text numbers", "a table reached through a row"),
    ("frame/probe/brace_constant.cpp:7: kContrastTitle holds UI text numbers", "a constant set with braces"),
    ("frame/probe/handed_on.cpp:12: kBeeperRows holds UI text numbers",
     "a table handed to a function of another file"),
    ("frame/probe/handed_on.cpp:14: the bare number 24 reaches GetUiMessage through AddProbeRow()'s parameter",
     "a number handed to a function of another file"),
    ("frame/probe/distance_table.cpp:7: kProbeDistances holds UI text numbers",
     "a table whose row a function hands to another file"),
    ("frame/probe/distance_table.cpp:8: kProbeAreas holds UI text numbers",
     "a table whose row another file reads through a reference"),
    ("frame/probe/lambda_rows.cpp:12: kTransportRows holds UI text numbers", "a table handed to a generic lambda"),
    ("frame/probe/lambda_rows.cpp:21: the bare number 518 reaches GetUiMessage through show()'s parameter",
     "a number handed to a lambda"),
    ("frame/probe/member_title.cpp:9: the bare number 96 reaches GetUiMessage through ProbeCaption::footer_",
     "a member set in a constructor's initialiser list"),
    ("frame/probe/member_title.cpp:14: the bare number 147 reaches GetUiMessage through ProbeCaption::title_",
     "a member's default initialiser"),
    ("frame/probe/returned_number.cpp:9: the bare number 589 reaches GetUiMessage through what OneDatumMessage()",
     "a number a function returns"),
]
# Each window message number outside its home, and the number defined twice.
MESSAGE_PROBES = [
    ("kMsgProbeDone = 16389 is defined outside its home", "a kMsg constant"),
    ("kMsgProbeStored = 16389 is defined outside its home", "a second kMsg constant of the same number"),
    ("window message number 16389 is defined 2 times", "a number defined twice"),
    ("brace_constant.cpp:8: window message kMsgBraceStored = 16390 is defined outside its home",
     "a kMsg constant set with braces"),
    ("window_messages.cpp:8: window message kWaypointStoredMessage = 16391 is defined outside its home",
     "a message number under another name"),
    ("window_messages.cpp:9: window message kMsgProbeFirst = 16384 is defined outside its home",
     "the first program message number itself"),
]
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
    # unity_first.cpp shares unity_second.cpp's object and is no finding.
    extra = sorted(set(includes) - probes)
    expect(not extra, f"include findings beyond the probes: {extra}")

    # The call up the stack, declared locally: found by its symbol, not by an include.
    links = [f for f in strict if f.kind == "link"]
    expect(any(f.data["file"] == "frame/probe/upward_call.cpp" and f.data["symbol"] == GIS_FUNCTION
               for f in links), "frame/probe/upward_call.cpp: its call of gis/ passed the check")
    expect(len(links) == 1, f"link findings beyond the probe: {[f.text for f in links]}")

    # The link up the stack in the CMake link graph; gis/ linking frame/ is no finding.
    cmake = [f for f in strict if f.kind == "cmake"]
    expect([(f.data["target"], f.data["linked"]) for f in cmake] == [("ostrel_frame", "ostrel_gis")],
           f"the CMake link findings are not ostrel_frame -> ostrel_gis alone: {[f.text for f in cmake]}")

    # The numbers: every spelling by which a UI text number reaches
    # GetUiMessage outside its home, and every window message number outside
    # the homes, is found; the pixel rows beside named texts are not.
    texts = sorted(f.text for f in strict if f.kind == "text-number")
    for probe, what in TEXT_PROBES:
        expect(any(t.startswith(probe) for t in texts), f"{what} passed the check ({probe})")
    extra = [t for t in texts if not any(t.startswith(probe) for probe, _ in TEXT_PROBES)]
    expect(not extra, f"text-number findings beyond the probes: {extra}")
    messages = sorted(f.text for f in strict if f.kind == "message-number")
    for probe, what in MESSAGE_PROBES:
        expect(any(probe in t for t in messages), f"{what} passed the check ({probe})")
    expect(len(messages) == len(MESSAGE_PROBES),
           f"the message-number findings are not the probes alone: {messages}")

    other = [f.text for f in strict if f.kind not in ("include", "link", "cmake", "text-number", "message-number")]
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
    expect("frame/probe/pixel_rows.cpp" not in out.getvalue(),
           "the report lists the pixel rows beside named texts as text numbers")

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
    upward = text.replace("| `frame/base/` | |", "| `frame/base/` | `frame/probe/` |")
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
    print(f"{len(SPELLINGS)} spellings, a header, an upward call, an upward link, {len(TEXT_PROBES)} text number "
          f"and {len(MESSAGE_PROBES)} window message probes: "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
