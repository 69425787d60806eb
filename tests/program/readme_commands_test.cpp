// The README's "Other commands", which it says work as written after the
// two commands: read from the README itself, each command's tool is one
// scripts/run builds (its --target list), and each runs, with its
// arguments, on a throwaway device root made as scripts/run makes ./device
// (make_demo_root), from the test build's binaries in place of build/run.
// The README's placeholders stand for the user's own: NAME is a job of the
// root with a raw-data file beside it, plan.gpkg the job exported by the
// command before. Of the rest, scripts/pictures is a script of the checkout
// (its run is the demonstration's, tests/program/demo_script_test.cpp) and
// the installer's build names a target of the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/build_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/raw_file_bytes.h"
#include "tests/support/test_root.h"

namespace ostrel::readme_commands {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;

const fs::path kSource = OSTREL_SOURCE_DIR;
const std::string kBinaries = OSTREL_BINARY_DIR;
constexpr int kWaitMs = 300000;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of the first code block after the heading, comments cut off.
std::vector<std::string> CommandsUnder(const std::string& readme, const std::string& heading) {
  std::vector<std::string> commands;
  const size_t section = readme.find("\n" + heading + "\n");
  if (section == std::string::npos) return commands;
  const size_t open = readme.find("\n```", section);
  const size_t close = readme.find("\n```", open + 4);
  if (open == std::string::npos || close == std::string::npos) return commands;
  std::istringstream lines(readme.substr(readme.find('\n', open + 1) + 1, close - readme.find('\n', open + 1)));
  for (std::string line; std::getline(lines, line);) {
    const size_t comment = line.find("  #");
    if (comment != std::string::npos) line.erase(comment);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) commands.push_back(line);
  }
  return commands;
}

// The targets scripts/run builds: the words after --target up to the
// command's end.
std::set<std::string> RunTargets() {
  const std::string script = ReadText(kSource / "scripts/run");
  std::set<std::string> targets;
  const size_t at = script.find("--target");
  if (at == std::string::npos) return targets;
  std::string words;
  for (size_t i = at + 8; i < script.size(); ++i) {
    if (script[i] == '\n' && (i == 0 || script[i - 1] != '\\')) break;
    words += script[i] == '\\' ? ' ' : script[i];
  }
  std::istringstream in(words);
  for (std::string word; in >> word;) targets.insert(word);
  return targets;
}

// Whether a CMake file of the checkout defines the target.
bool BuildDefines(const std::string& target) {
  const std::regex defined("(add_custom_target|add_executable|add_library|ExternalProject_Add)\\(\\s*" + target + "[\\s)]");
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSource)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().string().find("/build/") != std::string::npos || name != "CMakeLists.txt") continue;
    if (std::regex_search(ReadText(entry.path()), defined)) return true;
  }
  return false;
}

// A raw-data file of a few epochs of four satellites.
std::string RawData() {
  testing::RawFileBytes file(2300, "AB");
  for (uint32_t i = 0; i < 3; ++i)
    file.Epoch(302400000u + i * 1000u, 2300 & 0x7FF,
               {{3, 21000123.456, 110000123.25, -1234.5, 45},
                {6, 22000123.456, 115000123.25, 2345.25, 42},
                {9, 23000123.456, 120000123.25, 345.0, 39},
                {17, 24000123.456, 125000123.25, -45.75, 44}});
  return file.Bytes();
}

TEST(ReadmeCommands, EveryOtherCommandWorksAfterTheTwoCommands) {
  const std::string readme = ReadText(kSource / "README.md");
  ASSERT_NE(readme.find("After the two commands these work as written"), std::string::npos);
  const std::vector<std::string> commands = CommandsUnder(readme, "## Other commands");
  ASSERT_GE(commands.size(), 8u) << "the README's block of other commands";
  const std::set<std::string> built = RunTargets();
  ASSERT_TRUE(built.count("ostrel")) << "scripts/run's target list read";

  // The throwaway checkout's state after the two commands: ./device as
  // scripts/run makes it, with a job of the user's (NAME) and its raw data.
  testing::TestRoot work;
  const fs::path dir = work.Path() / "checkout";
  fs::create_directories(dir);
  ASSERT_EQ(ChildProcess({kBinaries + "/make_demo_root", "--job", "NAME", (dir / "device").string()}, false).Wait(), 0);
  std::ofstream(dir / "device/DaVadero/NAME.R00", std::ios::binary) << RawData();

  const std::string tool = "build/run/";
  int ran = 0;
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    if (command.rfind("scripts/", 0) == 0) {
      const fs::path script = kSource / command.substr(0, command.find(' '));
      EXPECT_TRUE(fs::exists(script) && (fs::status(script).permissions() & fs::perms::owner_exec) != fs::perms::none);
      continue;
    }
    if (command.rfind("cmake --build build/run --target ", 0) == 0) {
      EXPECT_TRUE(BuildDefines(command.substr(command.rfind(' ') + 1)));
      continue;
    }
    ASSERT_EQ(command.rfind(tool, 0), 0u) << "a command the test knows";
    const std::string name = command.substr(tool.size(), command.find(' ') - tool.size());
    EXPECT_TRUE(built.count(name)) << name << " is not among the targets scripts/run builds";
    // The user's own files: the export's output stands for the plan.
    if (command.find("plan.gpkg") != std::string::npos && fs::exists(dir / "name.gpkg"))
      fs::copy_file(dir / "name.gpkg", dir / "plan.gpkg", fs::copy_options::overwrite_existing);
    ChildProcess run({"/bin/sh", "-c", "cd '" + dir.string() + "' && exec '" + kBinaries + "/" + command.substr(tool.size(), command.find(' ') - tool.size()) + "'" + command.substr(command.find(' ')) + " 2>&1"});
    std::string said;
    for (const std::string& line : run.Lines(kWaitMs)) said += line + "\n";
    EXPECT_EQ(run.Wait(), 0) << said;
    ++ran;
  }
  EXPECT_EQ(ran, 8);
  // What the commands say they write.
  for (const char* written : {"town.png", "card.png", "name.gpkg", "plan.gpx", "device/DaVadero/PLAN.QVJ",
                              "device/DaVadero/NAME_R00.obs"})
    EXPECT_TRUE(fs::exists(dir / written)) << written;
}

}  // namespace
}  // namespace ostrel::readme_commands
