// A tool's command line read the one way: options with their values (given
// apart or after "="), operands, --help anywhere, and every wrong command
// line refused with what was wrong and the usage. Then every tool, run as a
// program: its --help says what it reads and what it writes (exit 0), and
// an unknown option gets the usage on standard error (exit 2).
#include "desktop/common/tool_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/column_text.h"
#include "tests/build_paths.h"
#include "tests/support/child_process.h"

namespace ostrel::desktop {
namespace tool_command_line_test {

constexpr const char* kUsage[] = {"IN OUT [--format NAME] [--centre LON LAT] [--quiet]"};
constexpr ToolOption kOptions[] = {
    {"--format", "NAME", "the format"},
    {"--centre", "LON LAT", "the centre"},
    {"--quiet", nullptr, "says nothing"},
};
constexpr ToolHelp kHelp{"probe", "reads a thing.", kUsage, "IN, a thing.", "OUT, a thing.", kOptions, "0 done."};

struct Case {
  const char* name;
  std::vector<const char*> arguments;
  ToolCommandLine::Outcome outcome;
  std::vector<std::string> operands;
  std::string format, latitude;
  bool quiet = false;
};

TEST(ToolCommandLineTest, ReadsOptionsAndOperandsAndRefusesWhatIsWrong) {
  using O = ToolCommandLine::Outcome;
  const Case cases[] = {
      {"operands and a value", {"a", "--format", "GPKG", "b"}, O::kRun, {"a", "b"}, "GPKG", ""},
      {"a value after =", {"a", "b", "--format=KML"}, O::kRun, {"a", "b"}, "KML", ""},
      {"two values, a negative one", {"--centre", "-73.5", "-45", "a", "b", "--quiet"}, O::kRun, {"a", "b"}, "", "-45", true},
      {"a lone dash is an operand", {"-", "b"}, O::kRun, {"-", "b"}, "", ""},
      {"help among wrong ones", {"--bogus", "--help"}, O::kHelped, {}, "", ""},
      {"-h", {"-h"}, O::kHelped, {}, "", ""},
      {"an unknown option", {"a", "b", "--bogus"}, O::kWrong, {}, "", ""},
      {"given twice", {"a", "b", "--quiet", "--quiet"}, O::kWrong, {}, "", ""},
      {"a value missing", {"a", "b", "--format"}, O::kWrong, {}, "", ""},
      {"one of two values missing", {"a", "b", "--centre", "1"}, O::kWrong, {}, "", ""},
      {"an empty value", {"a", "b", "--format="}, O::kWrong, {}, "", ""},
      {"a flag given a value", {"a", "b", "--quiet=1"}, O::kWrong, {}, "", ""},
      {"two values after =", {"a", "b", "--centre=1"}, O::kWrong, {}, "", ""},
      {"too few operands", {"a"}, O::kWrong, {}, "", ""},
      {"too many operands", {"a", "b", "c"}, O::kWrong, {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv = {"probe"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    ToolCommandLine command;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const bool runs = command.Read(int(argv.size()), argv.data(), kHelp, 2, 2);
    const ToolCommandLine::Outcome outcome = command.Read();
    EXPECT_EQ(runs, outcome == O::kRun);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(outcome, c.outcome);
    if (outcome == O::kHelped) {
      EXPECT_EQ(command.ExitStatus(), 0);
      EXPECT_EQ(out, ToolHelpText(kHelp));
      continue;
    }
    if (outcome == O::kWrong) {
      EXPECT_EQ(command.ExitStatus(), kWrongCommandLine);
      EXPECT_EQ(err.rfind("probe: ", 0), 0u) << err;
      EXPECT_NE(err.find("usage: probe IN OUT"), std::string::npos) << err;
      EXPECT_NE(err.find("probe --help tells more"), std::string::npos) << err;
      EXPECT_TRUE(out.empty()) << out;
      continue;
    }
    EXPECT_EQ(command.Operands(), c.operands);
    EXPECT_EQ(command.Value("--format").value_or(""), c.format);
    EXPECT_EQ(command.Value("--centre", 1).value_or(""), c.latitude);
    EXPECT_EQ(command.Has("--quiet"), c.quiet);
  }
}

TEST(ToolCommandLineTest, TheHelpSaysWhatItReadsAndWritesAndEveryOption) {
  const std::string help = ToolHelpText(kHelp);
  for (const char* said : {"probe: reads a thing.", "usage: probe IN OUT", "       probe --help", "Reads:  IN, a thing.",
                           "Writes: OUT, a thing.", "  --format NAME", "  --centre LON LAT", "  --quiet", "  --help",
                           "Exit status: 0 done."}) {
    EXPECT_NE(help.find(said), std::string::npos) << said << "\n" << help;
  }
}

// Every tool answers --help with what it reads and writes, and an unknown
// option with its usage.
TEST(ToolCommandLineTest, EveryToolSaysWhatItReadsAndWrites) {
  for (const char* tool : {"gui_demo", "job_export", "job_import", "job_merge", "make_demo_root", "map_build", "map_demo_script",
                           "map_render", "map_test_card", "raw_to_rinex", "receiver_bridge", "receiver_emulator",
                           "waypoints_gpx"}) {
    SCOPED_TRACE(tool);
    const std::string path = std::string(OSTREL_BINARY_DIR) + "/" + tool;
    // Through a shell, blank lines squeezed: the child's reading ends at an
    // empty line.
    testing::ChildProcess help({"/bin/bash", "-c", "set -o pipefail; \"$0\" --help | tr -s '\\n'", path});
    std::string text;
    for (const std::string& line : help.Lines(60000)) text += line + "\n";
    EXPECT_EQ(help.WaitFor(60000), 0) << text;
    for (const std::string& said : {std::string(tool) + ": ", "usage: " + std::string(tool), std::string("Reads:"),
                                   std::string("Writes:"), std::string("--help"), std::string("Exit status:")}) {
      EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
    }
    testing::ChildProcess wrong(
        {"/bin/bash", "-c", "set -o pipefail; \"$0\" --no-such-option 2>&1 >/dev/null | tr -s '\\n'", path});
    std::string usage;
    for (const std::string& line : wrong.Lines(60000)) usage += line + "\n";
    EXPECT_EQ(wrong.WaitFor(60000), kWrongCommandLine) << usage;
    EXPECT_NE(usage.find(std::string(tool) + ": unknown option --no-such-option"), std::string::npos) << usage;
    EXPECT_NE(usage.find("usage: " + std::string(tool)), std::string::npos) << usage;
  }
}

// Every tool's --help, and the program's own (help2man makes its manual page
// from it), keeps to the terminal's 80 columns.
TEST(ToolCommandLineTest, EveryHelpKeepsToEightyColumns) {
  for (const char* tool : {"gui_demo", "job_export", "job_import", "make_demo_root", "map_build", "map_demo_script",
                           "map_render", "map_test_card", "raw_to_rinex", "receiver_bridge", "receiver_emulator",
                           "waypoints_gpx", "ostrel"}) {
    SCOPED_TRACE(tool);
    // Blank lines marked, as the child's reading ends at an empty line.
    testing::ChildProcess help(
        {"/bin/bash", "-c", "set -o pipefail; \"$0\" --help | sed 's/^$/./'", std::string(OSTREL_BINARY_DIR) + "/" + tool});
    const std::vector<std::string> lines = help.Lines(60000);
    EXPECT_EQ(help.WaitFor(60000), 0);
    EXPECT_GT(lines.size(), 5u);
    for (const std::string& line : lines) EXPECT_LE(host::WidestLine(line), host::kTerminalColumns) << line;
  }
}

}  // namespace tool_command_line_test
}  // namespace ostrel::desktop
