#!/usr/bin/env python3
"""Fails when a test skipped for a reason that does not hold on this machine.

A skipped test checks nothing, and a run that passes says nothing of it. A
skip passes here only when the reason the test gives is one of ALLOWED and
that reason's condition holds on this machine (the tool, the device file or
the file system feature it names is really missing here). Anything else
fails: a reason not in the list, a listed one whose condition does not
hold, a skip whose reason cannot be read, a test CTest did not run.

It reads the CTest run just made in BUILD_DIR:
- Testing/Temporary/LastTest.log, every test's whole output, where
  GoogleTest writes each skip as "<file>:<line>: Skipped", the reason, and
  "[  SKIPPED ] <test> (<n> ms)", and sums them up at the end of each
  process ("[  SKIPPED ] <n> tests, listed below:");
- the run's console log (`ctest -O FILE`), whose "The following tests did
  not run:" lists the tests CTest skipped itself (their SKIP_RETURN_CODE;
  the reason is their output) or that are disabled.

Usage: check_skips.py BUILD_DIR CONSOLE_LOG
       check_skips.py --self-test
"""
import errno
import os
import re
import shlex
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from typing import Callable, Optional


@dataclass
class Reason:
    text: str  # the reason as the test gives it (a regular expression, whole)
    holds_when: str  # what must be so on this machine
    holds: Callable[["Context"], bool]


@dataclass
class Context:
    build_dir: str
    command: list  # the skipped test's command line


def temporary_file_check(check):
    # Where the tests make their device roots (std::filesystem's
    # temp_directory_path, as Python's: TMPDIR or /tmp).
    with tempfile.NamedTemporaryFile(dir=tempfile.gettempdir()) as f:
        return check(f.name)


def no_user_xattrs(_):
    def check(path):
        try:
            os.setxattr(path, "user.ostrel.skip-check", b"1")
            return False
        except OSError as e:
            return e.errno in (errno.ENOTSUP, errno.EOPNOTSUPP)
    return temporary_file_check(check)


def large_blocks(_):
    return temporary_file_check(lambda path: os.stat(path).st_blksize > 65536)


def built_without_sdl2(context):
    try:
        with open(os.path.join(context.build_dir, "CMakeCache.txt"), encoding="utf-8", errors="replace") as f:
            return not any(line.startswith("SDL2_FOUND:INTERNAL=1") for line in f)
    except OSError:
        return False


def not_executable(*paths):
    return lambda _: not all(os.access(p, os.X_OK) for p in paths)


def no_shapely(context):
    interpreter = context.command[0] if context.command else sys.executable
    return subprocess.run([interpreter, "-c", "import shapely"], capture_output=True).returncode != 0


def no_postgis_server(_):
    # As tests/support/postgis_database.cpp looks: a PostgreSQL's programs
    # with PostGIS for the same version.
    import glob
    for initdb in glob.glob("/usr/lib/postgresql/*/bin/initdb"):
        version = initdb.split("/")[4]
        if os.path.exists(f"/usr/share/postgresql/{version}/extension/postgis.control"):
            return False
    return True


def no_ninja_build(context):
    return not os.path.exists(os.path.join(context.build_dir, "build.ninja"))


# Every reason a test of ours may skip for, and when it holds.
ALLOWED = [
    Reason(r"no user extended attributes on the test folder", "the temporary folder takes no user.* attribute",
           no_user_xattrs),
    Reason(r"built without SDL2", "the build found no SDL2 (CMakeCache.txt)", built_without_sdl2),
    Reason(r"no /dev/full", "/dev/full is missing", lambda _: not os.path.exists("/dev/full")),
    Reason(r"gpsd is not installed \(scripts/deps\)", "/usr/sbin/gpsd is not executable",
           not_executable("/usr/sbin/gpsd")),
    Reason(r"stdio buffer would hold the whole file", "the temporary folder's block size is over 64 KiB",
           large_blocks),
    Reason(r"lrzsz is not installed \(scripts/deps\)", "/usr/bin/sx or /usr/bin/rx is not executable",
           not_executable("/usr/bin/sx", "/usr/bin/rx")),
    Reason(r"Shapely is not installed \(Debian python3-shapely\): not checked",
           "the test's interpreter cannot import shapely", no_shapely),
    Reason(r"PostgreSQL with PostGIS is not installed \(scripts/deps\)",
           "no /usr/lib/postgresql/N/bin/initdb with PostGIS for N", no_postgis_server),
    Reason(r".* is not a Ninja build: the check reads ninja's dependency log", "the build has no build.ninja",
           no_ninja_build),
]


@dataclass
class Skip:
    test: str  # CTest's test, and the GoogleTest test within it
    reason: Optional[str]  # None: not readable
    command: list


@dataclass
class Finding:
    skip: Skip
    verdict: str
    allowed: bool


def read_log(path):
    """The tests of LastTest.log: name -> (command, output)."""
    tests = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = re.match(r"^\d+/\d+ Test: (.*)$", lines[i])
        if not m:
            i += 1
            continue
        name = m.group(1)
        command = []
        i += 1
        while i < len(lines) and lines[i] != "Output:":
            if lines[i].startswith("Command: "):
                try:
                    command = shlex.split(lines[i][len("Command: "):])
                except ValueError:
                    command = []
            i += 1
        i += 2  # "Output:" and its rule
        output = []
        while i < len(lines) and lines[i] != "<end of output>":
            output.append(lines[i])
            i += 1
        tests[name] = (command, output)
    return tests


SKIPPED_LINE = re.compile(r"^.*:\d+: Skipped$")
SKIPPED_TEST = re.compile(r"^\[  SKIPPED \] (\S+) \(\d+ ms\)$")
SKIPPED_SUM = re.compile(r"^\[  SKIPPED \] (\d+) tests?, listed below:$")


def googletest_skips(name, command, output):
    """The skips of one test process, and how many its summaries count."""
    skips = []
    counted = 0
    reason = None
    for line in output:
        if SKIPPED_LINE.match(line):
            reason = []
            continue
        m = SKIPPED_TEST.match(line)
        if m:
            text = " ".join(l.strip() for l in reason if l.strip()) if reason is not None else None
            skips.append(Skip(f"{name}: {m.group(1)}", text or None, command))
            reason = None
            continue
        m = SKIPPED_SUM.match(line)
        if m:
            counted += int(m.group(1))
            continue
        if reason is not None:
            reason.append(line)
    return skips, counted


def ctest_skips(console_log, tests):
    """The tests the console log says CTest did not run, as skips."""
    skips = []
    with open(console_log, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    listing = False
    for line in lines:
        if line.startswith("The following tests did not run:"):
            listing = True
            continue
        if not listing:
            continue
        m = re.match(r"^\s+\d+ - (.*) \((\w[\w ]*)\)$", line)
        if not m:
            listing = False
            continue
        name, why = m.group(1), m.group(2)
        command, output = tests.get(name, ([], []))
        text = " ".join(l.strip() for l in output if l.strip())
        reason = text if why == "Skipped" and text else None
        skips.append(Skip(f"{name} ({why})", reason, command))
    return skips


def judge(skip, build_dir, allowed):
    if skip.reason is None:
        return Finding(skip, "no reason given", False)
    for r in allowed:
        if re.fullmatch(r.text, skip.reason):
            holds = r.holds(Context(build_dir, skip.command))
            verdict = f"holds here ({r.holds_when})" if holds else f"does NOT hold here (it needs: {r.holds_when})"
            return Finding(skip, verdict, holds)
    return Finding(skip, "not a reason a test may skip for (scripts/check_skips.py, ALLOWED)", False)


def check(build_dir, console_log, allowed=ALLOWED, out=sys.stdout):
    """0 when every skip of the run holds here, 1 otherwise."""
    log = os.path.join(build_dir, "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(log) or not os.path.exists(console_log):
        print(f"check_skips: no log of a CTest run ({log}, {console_log})", file=out)
        return 1
    tests = read_log(log)
    skips = []
    unread = []
    for name, (command, output) in tests.items():
        found, counted = googletest_skips(name, command, output)
        skips += found
        if counted != len(found):
            unread.append(f"{name}: GoogleTest counts {counted} skipped, {len(found)} found in its output")
    skips += ctest_skips(console_log, tests)
    findings = [judge(s, build_dir, allowed) for s in skips]
    for f in findings:
        mark = "ok  " if f.allowed else "FAIL"
        print(f"{mark} skipped {f.skip.test}: {f.skip.reason!r}: {f.verdict}", file=out)
    for u in unread:
        print(f"FAIL {u}", file=out)
    bad = sum(not f.allowed for f in findings) + len(unread)
    if bad:
        print(f"check_skips: {bad} skip(s) without a reason that holds on this machine", file=out)
        return 1
    print(f"check_skips: {len(findings)} skip(s), each for a reason that holds here", file=out)
    return 0


def self_test():
    """The check on made-up runs: a planted skip fails it, a justified one does not."""
    import io

    def gtest(test, reason_lines, summary=True):
        lines = ["[ RUN      ] " + test, "../../tests/x_test.cpp:12: Skipped", *reason_lines, "",
                 f"[  SKIPPED ] {test} (0 ms)", "[  PASSED  ] 0 tests."]
        if summary:
            lines += ["[  SKIPPED ] 1 test, listed below:", f"[  SKIPPED ] {test}"]
        return lines

    def run(outputs, did_not_run=()):
        with tempfile.TemporaryDirectory() as d:
            os.makedirs(os.path.join(d, "Testing", "Temporary"))
            log = ["Start testing: now", "-" * 58]
            for n, (name, output) in enumerate(outputs.items(), 1):
                log += [f"{n}/9 Testing: {name}", f"{n}/9 Test: {name}", 'Command: "/bin/true" "--x"',
                        "Directory: " + d, f'"{name}" start time: now', "Output:", "-" * 58, *output,
                        "<end of output>", "Test time =   0.01 sec", "-" * 58, "Test Passed.", ""]
            with open(os.path.join(d, "Testing", "Temporary", "LastTest.log"), "w") as f:
                f.write("\n".join(log) + "\n")
            console = ["100% tests passed"]
            if did_not_run:
                console += ["", "The following tests did not run:"]
                console += [f"\t  {n} - {name} ({why})" for n, (name, why) in enumerate(did_not_run, 1)]
            with open(os.path.join(d, "console.log"), "w") as f:
                f.write("\n".join(console) + "\n")
            allowed = [Reason(r"tool x is not installed", "x missing", lambda _: True),
                       Reason(r"tool y is not installed", "y missing", lambda _: False),
                       Reason(r"PostgreSQL with PostGIS is not installed \(scripts/deps\)",
           "no /usr/lib/postgresql/N/bin/initdb with PostGIS for N", no_postgis_server),
    Reason(r".* is not a Ninja build", "no build.ninja", lambda _: True)]
            sink = io.StringIO()
            return check(d, os.path.join(d, "console.log"), allowed, sink), sink.getvalue()

    cases = [
        ("no skip", {"s/A": ["[ RUN      ] A.a", "[       OK ] A.a (1 ms)"]}, (), 0),
        ("a reason that holds", {"s/A": gtest("A.a", ["tool x is not installed"])}, (), 0),
        ("a planted skip", {"s/A": gtest("A.a", ["GDAL was loaded by an earlier test"])}, (), 1),
        ("a listed reason that does not hold", {"s/A": gtest("A.a", ["tool y is not installed"])}, (), 1),
        ("a skip without a reason", {"s/A": gtest("A.a", [])}, (), 1),
        ("a skip its process counts but that cannot be read",
         {"s/A": ["[  SKIPPED ] 1 test, listed below:", "[  SKIPPED ] A.a"]}, (), 1),
        ("a reason over two lines", {"s/A": gtest("A.a", ["tool x is", "not installed"])}, (), 0),
        ("CTest's skip for a reason that holds", {"layering": ["/b is not a Ninja build"]},
         (("layering", "Skipped"),), 0),
        ("CTest's skip for another reason", {"layering": ["nothing to do"]}, (("layering", "Skipped"),), 1),
        ("a disabled test", {}, (("s/B", "Disabled"),), 1),
    ]
    failed = 0
    for name, outputs, did_not_run, expected in cases:
        code, text = run(outputs, did_not_run)
        if code != expected:
            failed += 1
            print(f"self-test {name!r}: {code}, expected {expected}\n{text}")
    if check("/nonexistent", "/nonexistent/console.log", ALLOWED, io.StringIO()) != 1:
        failed += 1
        print("self-test 'no log': passed")
    print(f"check_skips self-test: {len(cases) + 1 - failed} of {len(cases) + 1} cases as expected")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 3:
        print(__doc__.split("\n\n")[-1], file=sys.stderr)
        return 2
    return check(argv[1], argv[2])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
