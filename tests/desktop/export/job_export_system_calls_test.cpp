// job_export as a process, its calls on files counted with strace: the job
// file is opened once, and a job of ten times the features takes as many
// opens, seeks and looks at files as the small one (the reads and writes of
// the bytes grow with them, as any copy's do).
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
};

Counted ExportUnderStrace(const TestRoot& root, int features) {
  const fs::path job = root.Path() / ("CALLS" + std::to_string(features) + ".QVJ");
  std::ofstream(job, std::ios::binary) << Job(features);
  const fs::path log = root.Path() / ("calls" + std::to_string(features) + ".txt");
  const fs::path out = root.Path() / ("out" + std::to_string(features) + ".gpkg");
  // The leak check of a sanitized build cannot run under a tracer (it
  // traces the process itself): off for the traced run.
  ChildProcess run({"/usr/bin/strace", "-f", "-qq", "-e", "trace=openat,lseek,newfstatat,fstat,statx", "-E",
                    "ASAN_OPTIONS=detect_leaks=0", "-o", log.string(), kJobExport, job.string(), out.string()});
  run.Lines(120000);
  EXPECT_EQ(run.WaitFor(120000), 0);
  Counted counted;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    for (const char* call : kCalls) {
      if (line.find(std::string(call) + "(") != std::string::npos) ++counted.calls[call];
    }
    if (line.find("openat(") != std::string::npos && line.find("\"" + job.string() + "\"") != std::string::npos) {
      ++counted.jobOpens;
    }
  }
  return counted;
}

TEST(JobExportSystemCalls, TheJobIsOpenedOnceAndTheCallsOnFilesDoNotGrowWithItsFeatures) {
  TestRoot root;
  Counted small = ExportUnderStrace(root, 300), large = ExportUnderStrace(root, 3000);
  EXPECT_EQ(small.jobOpens, 1);
  EXPECT_EQ(large.jobOpens, 1);
  for (const char* call : kCalls) {
    SCOPED_TRACE(call);
    // The same calls, give or take the few a larger GeoPackage file takes.
    EXPECT_LE(large.calls[call], small.calls[call] + 8) << "300 features: " << small.calls[call];
  }
}

}  // namespace
}  // namespace ostrel::testing::job_export_system_calls
