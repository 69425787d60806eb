// raw_to_rinex as a user meets it, run as a program on files put together
// record by record: its help, sessions of one name from two folders, output
// names already taken, a folder given as a file, what a killed run left, a
// write that fails, and its counts in words.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/build_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/raw_file_bytes.h"
#include "tests/support/test_root.h"

namespace ostrel::testing::raw_rinex_tool {
namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(OSTREL_BINARY_DIR) + "/raw_to_rinex";
constexpr uint32_t kMs = 302400000;  // 2024-02-07 12:00 of week 2300

struct ToolOutput {
  int code = -1;
  std::string output;  // standard output and error as the user sees them
};

// `before` runs in the shell first (a limit the tool runs under).
ToolOutput RunTool(const std::vector<std::string>& args, const std::string& before = "") {
  // Its standard error after its output, blank lines as one blank (the
  // child's reading ends at an empty line); the tool's exit status.
  std::vector<std::string> command = {
      "/bin/bash", "-c", before + "set -o pipefail; \"$0\" \"$@\" 2>&1 | sed -e 's/^$/ /'", kTool};
  command.insert(command.end(), args.begin(), args.end());
  ChildProcess child(command);
  ToolOutput run;
  for (const std::string& line : child.Lines(60000)) run.output += line + "\n";
  run.code = child.WaitFor(60000);
  return run;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A session at a site: epochs of satellites 3, 6, 9 and 17 (or one of one
// satellite), with ephemerides of ephemerisPrns.
std::string Session(const std::string& site, int epochs = 3, std::vector<int> ephemerisPrns = {3, 6}) {
  RawFileBytes file(2300, site);
  for (int i = 0; i < epochs; ++i) {
    std::vector<RawMeasurement> measured = {{3, 21000123.456, 110000123.25, -1234.5, 45}};
    if (epochs > 1) {
      measured.push_back({6, 22000123.456, 115000123.25, 2345.25, 42});
      measured.push_back({9, 23000123.456, 120000123.25, 345.0, 39});
      measured.push_back({17, 24000123.456, 125000123.25, -45.75, 44});
    }
    file.Epoch(kMs + uint32_t(i) * 1000u, 2300 & 0x7FF, measured);
  }
  for (int prn : ephemerisPrns) file.Ephemeris(SampleEphemeris(prn));
  return file.Bytes();
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RawToRinexTool, HelpTellsWhatItReadsAndWrites) {
  const ToolOutput help = RunTool({"--help"});
  EXPECT_EQ(help.code, 0) << help.output;
  for (const char* text : {"usage: raw_to_rinex FILE... [--out DIR]", "Reads:", "NAME.QVJ", "Writes:", "NAME_EXT.obs",
                           "NAME_EXT.nav", "pos1-ionoopt=brdc", "pos1-tropopt=saas", "Exit status"})
    EXPECT_NE(help.output.find(text), std::string::npos) << text << "\n" << help.output;
  const ToolOutput wrong = RunTool({"--bogus", "x"});
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.output.find("--help"), std::string::npos) << wrong.output;
}

TEST(RawToRinexTool, TwoSessionsOfOneNameAreNamedApartAndItIsSaid) {
  TestRoot root;
  root.WriteFile("a/RAB12A24.038", Session("NORTH"));
  root.WriteFile("b/RAB12A24.038", Session("SOUTH"));
  root.WriteFile("c/RAB12A24.038", Session("EAST"));
  fs::create_directories(root.Path() / "o");
  const fs::path a = root.Path() / "a/RAB12A24.038", b = root.Path() / "b/RAB12A24.038",
                 c = root.Path() / "c/RAB12A24.038", o = root.Path() / "o";
  // The same file twice is one session.
  const ToolOutput run = RunTool({a.string(), b.string(), a.string(), c.string(), "--out", o.string()});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(Names(o), (std::vector<std::string>{"RAB12A24_038.nav", "RAB12A24_038.obs", "RAB12A24_038_2.nav",
                                                "RAB12A24_038_2.obs", "RAB12A24_038_3.nav", "RAB12A24_038_3.obs"}));
  EXPECT_NE(Read(o / "RAB12A24_038.obs").find("NORTH"), std::string::npos);
  EXPECT_NE(Read(o / "RAB12A24_038_2.obs").find("SOUTH"), std::string::npos);
  EXPECT_NE(Read(o / "RAB12A24_038_3.obs").find("EAST"), std::string::npos);
  EXPECT_NE(run.output.find(b.string() + ": written as RAB12A24_038_2.obs, since " + a.string() + " has the same name"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(c.string() + ": written as RAB12A24_038_3.obs"), std::string::npos) << run.output;
}

TEST(RawToRinexTool, AnOutputNameHeldByAnotherFileStopsTheRunAndAnEarlierConversionIsReplaced) {
  TestRoot root;
  root.WriteFile("a/RAB12A24.038", Session("NORTH"));
  root.WriteFile("b/R__ABA24.038", Session("SOUTH"));
  const fs::path a = root.Path() / "a/RAB12A24.038", b = root.Path() / "b/R__ABA24.038", o = root.Path() / "o";
  const std::string notes = "my own notes, not RINEX\n";
  root.WriteFile("o/R__ABA24_038.nav", notes);
  const ToolOutput refused = RunTool({a.string(), b.string(), "--out", o.string()});
  EXPECT_EQ(refused.code, 1) << refused.output;
  EXPECT_NE(refused.output.find((o / "R__ABA24_038.nav").string() + " is there and is no conversion of raw_to_rinex"),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(Names(o), std::vector<std::string>{"R__ABA24_038.nav"}) << "nothing written";
  EXPECT_EQ(Read(o / "R__ABA24_038.nav"), notes);

  fs::remove(o / "R__ABA24_038.nav");
  const ToolOutput first = RunTool({a.string(), b.string(), "--out", o.string()});
  ASSERT_EQ(first.code, 0) << first.output;
  EXPECT_EQ(first.output.find("replaces"), std::string::npos) << first.output;
  const ToolOutput again = RunTool({a.string(), "--out", o.string()});
  ASSERT_EQ(again.code, 0) << again.output;
  EXPECT_NE(again.output.find((o / "RAB12A24_038.obs").string() + ": 3 epochs"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("(replaces an earlier conversion)"), std::string::npos) << again.output;
}

TEST(RawToRinexTool, AFolderGivenAsAFileIsCalledAFolder) {
  TestRoot root;
  root.WriteFile("session/RAB12A24.038", Session("NORTH"));
  const fs::path folder = root.Path() / "session";
  const ToolOutput run = RunTool({folder.string()});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find(folder.string() + ": a folder, not a raw-data file"), std::string::npos) << run.output;
  const ToolOutput missing = RunTool({(folder / "NONE.R00").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.output.find((folder / "NONE.R00").string() + ": no such file"), std::string::npos)
      << missing.output;
  EXPECT_EQ(Names(folder), std::vector<std::string>{"RAB12A24.038"}) << "nothing written";
}

// What a killed run left of this output under its temporary names (plain
// files of a process that is gone) goes; another output's, another name's,
// a link (whose file stays the user's) and a folder of such a name stay.
TEST(RawToRinexTool, WhatAKilledRunLeftOfItsOutputsIsRemoved) {
  TestRoot root;
  // A session without ephemerides: no navigation file this time.
  root.WriteFile("s/RAB12A24.038", Session("NORTH", 3, {}));
  // No process has a number this large (the kernel's are at most 2^22).
  const std::string gone = "99999999", goneToo = "99999998";
  root.WriteFile("s/.RAB12A24_038.obs.part" + gone, "half an observation file");
  root.WriteFile("s/.RAB12A24_038.nav.part" + gone, "half a navigation file");
  root.WriteFile("s/.OTHER_038.obs.part" + gone, "another session's");
  root.WriteFile("s/RAB12A24_038.part", "not of this tool's naming");
  root.WriteFile("mine.txt", "the user's");
  fs::create_symlink(root.Path() / "mine.txt", root.Path() / "s" / (".RAB12A24_038.obs.part" + goneToo));
  fs::create_directories(root.Path() / "s" / (".RAB12A24_038.nav.part" + goneToo));
  const ToolOutput run = RunTool({(root.Path() / "s/RAB12A24.038").string()});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(Names(root.Path() / "s"),
            (std::vector<std::string>{".OTHER_038.obs.part" + gone, ".RAB12A24_038.nav.part" + goneToo,
                                      ".RAB12A24_038.obs.part" + goneToo, "RAB12A24.038", "RAB12A24_038.obs",
                                      "RAB12A24_038.part"}));
  EXPECT_EQ(Read(root.Path() / "mine.txt"), "the user's");
}

// A write that fails (a medium that takes a kilobyte a file) names the
// output, never its temporary name, and leaves nothing of it.
TEST(RawToRinexTool, AWriteThatFailsNamesItsOutputAndLeavesNothing) {
  TestRoot root;
  root.WriteFile("s/RAB12A24.038", Session("NORTH"));
  const fs::path raw = root.Path() / "s/RAB12A24.038";
  const ToolOutput run = RunTool({raw.string()}, "trap '' XFSZ; ulimit -f 1; ");
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("cannot write " + (root.Path() / "s/RAB12A24_038.obs").string() + ": "),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find(".part"), std::string::npos) << run.output;
  EXPECT_EQ(Names(root.Path() / "s"), std::vector<std::string>{"RAB12A24.038"});
}

TEST(RawToRinexTool, CountsOfOneAreSaidInTheSingular) {
  TestRoot root;
  root.WriteFile("s/R0000001.R00", Session("ONE", 1, {3}));
  const fs::path raw = root.Path() / "s/R0000001.R00";
  const ToolOutput run = RunTool({raw.string()});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("R0000001_R00.obs: 1 epoch, 1 satellite (G03), 2024-02-07 12:00:00.000 GPS to "
                            "2024-02-07 12:00:00.000 GPS\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("R0000001_R00.nav: 1 ephemeris\n"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace ostrel::testing::raw_rinex_tool
