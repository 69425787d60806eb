// Raw-data files to RINEX 3.04 for post-processing.
//
//   raw_to_rinex FILE... [--out DIR]
//   raw_to_rinex --help
//
// Each FILE is a raw-data file (a post-processing job's NAME.R00 .. R99, a
// reference-station session's file) or a job file (NAME.QVJ), which stands
// for every raw-data file of its job. Each raw file becomes an observation
// file NAME_R00.obs and, when it holds ephemerides or ionosphere data, a GPS
// navigation file NAME_R00.nav, in DIR (default: beside the raw file). See
// desktop/export/raw_rinex.h for what is carried over.
//
// Every file is read and converted before anything is written: a damaged
// file (cut short, a record that fails its check, no header) is named with
// what is wrong and nothing is written. Two raw files of one name get
// outputs named apart (NAME_R00_2.obs), and it is said. An output name held
// by a file this tool did not write stops the run before anything is
// written; an earlier conversion of its own is replaced. Each output goes to
// its temporary name first (desktop/common/part_files.h) and is renamed
// when complete; such files left by a killed run are removed. Prints a line
// per file written: epochs, satellites and time span, or ephemerides and
// ionosphere; what the conversion mended (an ephemeris whose copies
// disagree) goes to standard error. The run itself is
// desktop/export/raw_rinex_run.h's.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/common/tool_command_line.h"
#include "desktop/export/raw_rinex_run.h"

namespace fs = std::filesystem;
using namespace ostrel::desktop;

namespace {

constexpr const char* kUsage[] = {"FILE... [--out DIR]"};
constexpr ToolOption kOptions[] = {
    {"--out", "DIR", "the folder the outputs go to (default: beside each raw file)"},
};
constexpr ToolHelp kHelp{
    "raw_to_rinex",
    "converts the handheld's raw-data files to RINEX 3.04 for post-processing\n(RTKLIB and the like).",
    kUsage,
    "each FILE, a raw-data file (a job's NAME.R00 .. NAME.R99, a reference\n"
    "station's session file such as RAB12A24.038) or a job file NAME.QVJ, which\n"
    "stands for every raw-data file of its job beside it.",
    "for each raw file NAME.EXT, into DIR (default: beside the raw file)\n"
    "NAME_EXT.obs  the observation file (GPS and SBAS: C1C L1C D1C S1C);\n"
    "NAME_EXT.nav  the GPS navigation file (ephemerides, ionosphere), when the\n"
    "              raw file holds any.\n"
    "Two raw files of one name (from two folders) get NAME_EXT_2 and so on.\n"
    "An earlier conversion of this tool is replaced; any other file of an output's\n"
    "name is kept and nothing is written.",
    kOptions,
    "0 written, 1 an input refused or an output not written,\n2 wrong arguments.",
    "Every file is read and converted before anything is written; a damaged one\n"
    "is named with what is wrong and nothing is written. Each output is written\n"
    "under a hidden temporary name beside it and renamed when whole; such files\n"
    "left by an interrupted run are removed.\n"
    "Post-process with broadcast ionosphere and Saastamoinen troposphere (RTKLIB:\n"
    "pos1-ionoopt=brdc, pos1-tropopt=saas; see docs/raw_to_rinex.md)."};

// The raw files of the command line, a job file's in its place; false (the
// message printed) for a job file that is not there or has none.
bool AddInput(const std::string& arg, std::vector<fs::path>& inputs) {
  std::string extension = fs::path(arg).extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".qvj" || fs::is_directory(arg)) {
    inputs.emplace_back(arg);
    return true;
  }
  if (!fs::exists(arg)) {
    std::fprintf(stderr, "raw_to_rinex: %s: no such job file\n", arg.c_str());
    return false;
  }
  const std::vector<fs::path> files = JobRawFiles(arg);
  if (files.empty()) std::fprintf(stderr, "raw_to_rinex: %s: the job has no raw-data file\n", arg.c_str());
  inputs.insert(inputs.end(), files.begin(), files.end());
  return !files.empty();
}

int Failed(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  ostrel::desktop::ToolCommandLine command;
  if (!command.Read(argc, argv, kHelp, 1, size_t(-1))) return command.ExitStatus();
  std::vector<fs::path> inputs;
  for (const std::string& operand : command.Operands()) {
    if (!AddInput(operand, inputs)) return 1;
  }
  const fs::path outDir = command.Value("--out").value_or("");
  if (!outDir.empty() && !fs::is_directory(outDir)) return Failed("raw_to_rinex: " + outDir.string() + " is no folder");

  // Everything read and converted, and every output name checked, before
  // anything is written.
  std::vector<RinexJob> jobs;
  std::vector<std::string> notes;
  std::string error;
  const bool converted = ConvertRawFiles(inputs, outDir, RinexRunDate(), jobs, notes, error);
  for (const std::string& note : notes) std::fprintf(stderr, "%s\n", note.c_str());
  if (!converted) return Failed(error);
  if (const std::string taken = CheckOutputNames(jobs); !taken.empty()) return Failed(taken);
  for (const RinexJob& job : jobs) {
    if (const std::string failure = WriteRinexJob(job); !failure.empty()) return Failed(failure);
    for (const std::string& warning : RinexJobWarnings(job)) std::fprintf(stderr, "%s\n", warning.c_str());
    std::fputs(RinexJobSummary(job).c_str(), stdout);
  }
  return 0;
}
