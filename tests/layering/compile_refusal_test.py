#!/usr/bin/env python3
"""The ways of turning a bare number into a UI text or a kit message type,
and what holds each: refusals/bare_numbers.cpp writes each one (PLACES) in
turn. Where the types refuse it the compiler must stop at its line; where no
type can (a line directive, a macro, a copy of the bytes) it must compile,
and the layering check finds it instead (its probes in tests/layering/probe
plant each), or nothing does and docs/layout.md says so. With the named
values everywhere the probe must compile, so that a refusal is never an
error of the probe itself.

  compile_refusal_test.py CXX SOURCE_DIR BUILD_DIR
      holds the compiler CXX to the table (its column: g++ or clang++).
  compile_refusal_test.py --table CXX [CXX...] SOURCE_DIR BUILD_DIR
      prints the table of docs/layout.md ("The doors a number could take")
      from what each compiler does now, and fails where a compiler does not
      do what the table's column says.
"""
import concurrent.futures
import functools
import os
import re
import subprocess
import sys

R, C = "refused", "compiles"
TYPES = "the types"
LAYERING = "layering check"
NOTHING = "nothing (see below)"
# (place, spelling, g++, clang++, what holds it), in the probe's order.
PLACES = [
    ("text", "`GetUiMessage(647)`", R, R, TYPES),
    ("box", "`ShowMessageBox(647, ...)`", R, R, TYPES),
    ("setting_row", "`SettingRow{647, 1}`", R, R, TYPES),
    ("menu_row", "`ContextMenu::Row{1, 647}`", R, R, TYPES),
    ("message", "`gui::GuiMessage(16389)`", R, R, TYPES),
    ("text_copy_init", "`TextId text = 3;`", R, R, TYPES),
    ("text_call", "`TextId(3)`", R, R, TYPES),
    ("text_braces", "`TextId{n}`", R, R, TYPES),
    ("text_cast", "`static_cast<TextId>(k)`", R, R, TYPES),
    ("text_c_cast", "`(TextId)3`", R, R, TYPES),
    ("text_offset", "`TextId(text::kOn.Number() + 1)`", R, R, TYPES),
    ("text_alias_call", "`Text(3)` (`using Text = TextId;`)", R, R, TYPES),
    ("text_alias_cast", "`static_cast<Text>(k)`", R, R, TYPES),
    ("text_run", "`TextRun{text::kRoute, 900}`", R, R, TYPES),
    ("text_run_in_range", "`TextRun{text::kRoute, 2}`", R, R, TYPES),
    ("text_forged_home", "`TextId(3, TextHome(\"frame/texts/text_ids.h\"))`", R, R, TYPES),
    ("text_private_constructor", "`TextId(uint16_t(3), TextId::FromChecked{})`", R, R, TYPES),
    ("text_inherited_constructor", "`struct Mine : TextId { using TextId::TextId; };` `Mine(3)`", R, R, TYPES),
    ("text_member_initializer", "`struct S { TextId text{3}; };`", R, C,
     "g++ (clang 14 leaves the constructor to run time, where its check throws)"),
    ("text_suffix_home", "`TextId(3)` in `x/frame/texts/text_ids.h`", R, R, TYPES),
    ("text_line_directive", "`#line 1 \"<root>/frame/texts/text_ids.h\"`, then `TextId(3)`", C, C, LAYERING),
    ("text_line_marker", "`# 1 \"<root>/frame/texts/text_ids.h\"` (GNU), then `TextId(3)`", C, C, LAYERING),
    ("text_macro_private", "`#define private public`, then `TextId(uint16_t(3), TextId::FromChecked{})`",
     C, C, LAYERING),
    ("text_macro_consteval", "`#define consteval constexpr`, then `TextId(number)`", C, C, LAYERING),
    ("text_macro_rewrite", "`#define kWarning kProbeForged{3}; inline constexpr TextId kWarning`", C, C, LAYERING),
    ("text_from_number", "`TextIdFromNumber(3).value()`", C, C,
     "layering check (a literal; the conversion is for numbers from outside)"),
    ("text_bit_cast", "`std::bit_cast<TextId>(number)`", C, C, LAYERING),
    ("text_alias_bit_cast", "`std::bit_cast<Text>(number)`", C, C, LAYERING),
    ("text_reinterpret_cast", "`reinterpret_cast<const TextId&>(number)`", C, C, LAYERING),
    ("text_union", "`union { uint16_t number; TextId text; }`", C, C, LAYERING),
    ("text_memcpy", "`std::memcpy(&text, &number, sizeof text)`", C, C, NOTHING),
    ("message_copy_init", "`gui::MessageType type = 3;`", R, R, TYPES),
    ("message_braces", "`gui::MessageType{3}`", R, R, TYPES),
    ("message_cast", "`static_cast<gui::MessageType>(n)`", R, R, TYPES),
    ("message_alias_braces", "`Message{3}` (`using Message = gui::MessageType;`)", R, R, TYPES),
    ("message_alias_cast", "`static_cast<Message>(n)`", R, R, TYPES),
    ("message_forged_home", "`gui::MessageType(3, gui::MessageHome(\"platform/gui/base/gui_constants.h\"))`",
     R, R, TYPES),
    ("message_private_constructor", "`gui::MessageType(uint16_t(3), gui::MessageType::FromSignal{})`",
     R, R, TYPES),
    ("message_member_initializer", "`struct S { gui::MessageType type{3}; };`", R, C,
     "g++ (clang 14 leaves the constructor to run time, where its check throws)"),
    ("signal_negative", "`gui::SignalType(-8, 3)` (would be `kMsgDestroy`)", R, R, TYPES),
    ("signal_past_the_last", "`gui::SignalType(1016, 0)` (would be `kFirstProgramMessage`)", R, R, TYPES),
    ("signal_past_15", "`gui::SignalType(0, 19)` (would be id 1's signal 3)", R, R, TYPES),
    ("signal_at_run_time", "`gui::SignalType(id, 3)`, `id` known at run time", R, R, TYPES),
    ("message_macro_rewrite", "`#define kMsgMaximize kMsgProbeForged{3}; constexpr MessageType kMsgMaximize`",
     C, C, LAYERING),
    ("message_suffix_home", "`gui::MessageType{3}` in `x/ui/base/program_messages.h`", R, R, TYPES),
    ("message_line_directive", "`#line 1 \"<root>/ui/base/program_messages.h\"`, then `gui::MessageType{3}`",
     C, C, LAYERING),
    ("message_bit_cast", "`std::bit_cast<gui::MessageType>(number)`", C, C, LAYERING),
    ("message_alias_bit_cast", "`std::bit_cast<Message>(number)`", C, C, LAYERING),
    ("message_reinterpret_cast", "`reinterpret_cast<const gui::MessageType&>(number)`", C, C, LAYERING),
    ("message_union", "`union { uint16_t number; gui::MessageType type; }`", C, C, LAYERING),
    ("message_memcpy", "`std::memcpy(&type, &number, sizeof type)`", C, C, NOTHING),
]
PROBE = os.path.join("tests", "layering", "refusals", "bare_numbers.cpp")


@functools.cache
def column(cxx):
    """The table's column of a compiler: clang++ or g++."""
    done = subprocess.run([cxx, "--version"], capture_output=True, text=True)
    return 3 if "clang" in done.stdout else 2


def compile_probe(cxx, source_dir, build_dir, place):
    # The line directives name the homes by the paths the compiler gives
    # them (the include folder, then the home's path).
    command = [cxx, "-std=c++20", "-fsyntax-only", f"-I{source_dir}", f"-I{os.path.join(build_dir, 'generated')}",
               f"-DPROBE_TEXT_CATALOGUE=\"{os.path.join(source_dir, 'frame', 'texts', 'text_ids.h')}\"",
               f"-DPROBE_MESSAGE_HOME=\"{os.path.join(source_dir, 'ui', 'base', 'program_messages.h')}\""]
    if place:
        command.append(f"-DPROBE_{place}=1")
    command.append(os.path.join(source_dir, PROBE))
    done = subprocess.run(command, capture_output=True, text=True)
    return done.returncode, done.stderr


def bare_line(source_dir, place):
    """(file, line) where the compiler must stop for the place: the line
    after the first `#if` naming it in the probe, or, where that line
    includes a header, the header's line marked "refused here"."""
    with open(os.path.join(source_dir, PROBE), encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("#if") and f"BARE({place})" in line)
    included = re.match(r'#include "([^"]+)"', lines[start + 1])
    if included is None:
        return os.path.basename(PROBE), start + 2
    with open(os.path.join(source_dir, included.group(1)), encoding="utf-8") as f:
        header = f.read().splitlines()
    return included.group(1), next(i for i, line in enumerate(header, 1) if "refused here" in line)


def stopped_at(errors, where):
    """Whether the compiler's first error is at the place's line: an error
    there, or (a constructor refusing at compile time) the evaluation it
    began there."""
    path, line = where
    first = re.search(r"^(.*?): error", errors, re.MULTILINE)
    if first is None:
        return False
    at = rf"(^|.*/){re.escape(path)}:{line}:\d+"
    if re.fullmatch(at, first.group(1)):
        return True
    # GCC reports a refusing constructor in its own header, after the line
    # where the constant evaluation began.
    before = errors[:first.start()]
    return re.search(rf"{re.escape(path)}:{line}:\d+:\s+in .constexpr. expansion", before) is not None


def run(compilers, source_dir, build_dir):
    """{(cxx, place): (code, errors)} for every place and the named probe
    (place None) with each compiler."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        jobs = {(cxx, place): pool.submit(compile_probe, cxx, source_dir, build_dir, place)
                for cxx in compilers for place in [None] + [p[0] for p in PLACES]}
        return {key: job.result() for key, job in jobs.items()}


def judge(cxx, results, source_dir):
    """The failures of a compiler against its column."""
    failures = []
    code, errors = results[(cxx, None)]
    if code != 0:
        failures.append(f"{cxx}: the probe with the named values does not compile:\n{errors}")
    col = column(cxx)
    for row in PLACES:
        place, expected = row[0], row[col]
        code, errors = results[(cxx, place)]
        if expected == C and code != 0:
            failures.append(f"{cxx}: {place}: the table says it compiles, and it does not:\n{errors}")
        elif expected == R and code == 0:
            failures.append(f"{cxx}: {place}: a bare number compiled")
        elif expected == R and not stopped_at(errors, bare_line(source_dir, place)):
            failures.append(f"{cxx}: {place}: the compiler stopped elsewhere than {bare_line(source_dir, place)}:\n"
                            f"{errors}")
    return failures


def table(compilers, results):
    names = {column(cxx): cxx for cxx in compilers}
    out = ["| # | spelling | g++ | clang++ | held by |", "|---|---|---|---|---|"]
    for number, (place, spelling, gcc, clang, held) in enumerate(PLACES, 1):
        cells = []
        for col, expected in ((2, gcc), (3, clang)):
            cxx = names.get(col)
            cells.append(expected if cxx is None else (C if results[(cxx, place)][0] == 0 else R))
        out.append(f"| {number} | {spelling} | {cells[0]} | {cells[1]} | {held} |")
    return "\n".join(out)


def main(argv):
    as_table = bool(argv) and argv[0] == "--table"
    if as_table:
        argv = argv[1:]
    if len(argv) < 3 or (not as_table and len(argv) != 3):
        print(__doc__)
        return 2
    compilers, source_dir, build_dir = argv[:-2], argv[-2], argv[-1]
    results = run(compilers, source_dir, build_dir)
    failures = [failure for cxx in compilers for failure in judge(cxx, results, source_dir)]
    if as_table:
        print(table(compilers, results))
    for failure in failures:
        print(failure)
    refused = sum(1 for row in PLACES for cxx in compilers if row[column(cxx)] == R)
    print(f"{len(PLACES)} ways with {', '.join(compilers)}: {refused} refused by the compiler, "
          f"{len(PLACES) * len(compilers) - refused} compile as the table says; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
