// job_export as a process, its calls on files counted with strace: the job
// file is opened once, and a job of ten times the features takes as many
// opens, seeks and looks at files as the small one (the reads and writes of
// the bytes grow with them, as any copy's do, but the job is read in large
// pieces, not one read per 4 KB).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "desktop/jobwrite/job_file_writer.h"
#include "tests/build_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/test_root.h"

namespace ostrel::testing::job_export_system_calls {
namespace {

namespace fs = std::filesystem;

const std::string kJobExport = std::string(OSTREL_BINARY_DIR) + "/job_export";
constexpr const char* kCalls[] = {"openat", "lseek", "newfstatat", "fstat", "statx"};

// A tutorial job of `features` street lights, each with its menu, number
// and text values, a position and its point.
std::string Job(int features) {
  jobwrite::JobFileWriter w;
  for (int i = 0; i < features; ++i) {
    w.Entry(uint16_t(i), 0).Position(2300, 100.0 + i).Record(12, {int64_t(i % 3)}).Record(13, {double(i)});
    w.Record(14, {"light " + std::to_string(i)}).Block().Vertex(800000 + i, -4700000 - i);
  }
  return jobwrite::TutorialJobFile("CALLS") + w.Bytes();
}

struct Counted {
  std::map<std::string, int> calls;  // by name, the whole process tree's
  int jobOpens = 0;                  // openat of the job file
  int jobReads = 0;                  // read calls on the job file's descriptor
  uintmax_t jobBytes = 0;
};

// The process id strace -f puts before a call, the call after it, and the
// number after "= ".
std::string PidOf(const std::string& line) { return line.substr(0, line.find(' ')); }
std::string CallOf(const std::string& line) {
  const size_t at = line.find_first_not_of(' ', line.find(' '));
  return at == std::string::npos ? std::string() : PidOf(line) + " " + line.substr(at);
}
std::string ResultOf(const std::string& line) {
  const size_t at = line.rfind("= ");
  return at == std::string::npos ? std::string() : line.substr(at + 2, line.find(' ', at + 2) - at - 2);
}

Counted ExportUnderStrace(const TestRoot& root, int features) {
  const fs::path job = root.Path() / ("CALLS" + std::to_string(features) + ".QVJ");
  std::ofstream(job, std::ios::binary) << Job(features);
  const fs::path log = root.Path() / ("calls" + std::to_string(features) + ".txt");
  const fs::path out = root.Path() / ("out" + std::to_string(features) + ".gpkg");
  // The leak check of a sanitized build cannot run under a tracer (it
  // traces the process itself): off for the traced run.
  ChildProcess run({"/usr/bin/strace", "-f", "-qq", "-e", "trace=openat,lseek,newfstatat,fstat,statx,read,close", "-E",
                    "ASAN_OPTIONS=detect_leaks=0", "-o", log.string(), kJobExport, job.string(), out.string()});
  run.Lines(120000);
  EXPECT_EQ(run.WaitFor(120000), 0);
  Counted counted;
  counted.jobBytes = fs::file_size(job);
  std::ifstream in(log);
  std::string line;
  std::string jobRead, jobClose;  // "PID read(FD," and "PID close(FD)" while the job is open
  while (std::getline(in, line)) {
    const std::string call = CallOf(line);
    if (!jobRead.empty() && call.starts_with(jobRead)) ++counted.jobReads;
    if (!jobClose.empty() && call.starts_with(jobClose)) jobRead.clear(), jobClose.clear();
    for (const char* call : kCalls) {
      if (line.find(std::string(call) + "(") != std::string::npos) ++counted.calls[call];
    }
    if (line.find("openat(") != std::string::npos && line.find("\"" + job.string() + "\"") != std::string::npos) {
      ++counted.jobOpens;
      jobRead = PidOf(line) + " read(" + ResultOf(line) + ",";
      jobClose = PidOf(line) + " close(" + ResultOf(line) + ")";
    }
  }
  return counted;
}

TEST(JobExportSystemCalls, TheJobIsOpenedOnceAndTheCallsOnFilesDoNotGrowWithItsFeatures) {
  TestRoot root;
  Counted small = ExportUnderStrace(root, 300), large = ExportUnderStrace(root, 3000);
  EXPECT_EQ(small.jobOpens, 1);
  EXPECT_EQ(large.jobOpens, 1);
  // Read in pieces far larger than stdio's 4 KB: at most a tenth of the
  // reads those would take, and the one that finds the end.
  for (const Counted* run : {&small, &large}) {
    EXPECT_GE(run->jobReads, 1);
    EXPECT_LE(uintmax_t(run->jobReads), run->jobBytes / 4096 / 10 + 2) << run->jobBytes << " bytes";
  }
  for (const char* call : kCalls) {
    SCOPED_TRACE(call);
    // The same calls, give or take the few a larger GeoPackage file takes.
    EXPECT_LE(large.calls[call], small.calls[call] + 8) << "300 features: " << small.calls[call];
  }
}

}  // namespace
}  // namespace ostrel::testing::job_export_system_calls
