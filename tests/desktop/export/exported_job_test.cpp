// Reading a job for export: a job cut at any record boundary is read as far
// as it goes, and says what it lacks wherever its header or records tell:
// fewer feature types than the header names, a feature the file ends
// inside, a finished feature whose geometry is missing; a cut between two
// finished features leaves a whole job of fewer features. What job_import
// carried goes to its features, and a damaged import record makes the job
// one of the device.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/export/exported_job.h"
#include "desktop/jobwrite/job_file_writer.h"
#include "tests/support/test_root.h"

namespace ostrel::desktop {
namespace {

using jobwrite::JobFileDump;
using jobwrite::JobFileWriter;
using testing::TestRoot;

std::string JoinedMissing(const ExportedJob& job) {
  std::string text;
  for (const std::string& part : job.Missing()) text += part + "\n";
  return text;
}

TEST(ExportedJobTest, ACutAtEveryRecordBoundaryIsToldWhereTheFormatTellsIt) {
  const std::string types = jobwrite::TutorialJobFile("CUT");  // its header names 4 types
  JobFileWriter w;
  w.Entry(0, 0).Position(2300, 100.0).Record(12, {int64_t(1)}).Record(13, {2.0});
  w.Record(14, {std::string("a")}).Block().Vertex(800000, -4700000);
  const size_t pointDone = w.Bytes().size();
  // A road with a point nested in it, kept in two parts.
  w.Entry(1, 1).Position(2300, 200.0);
  w.Entry(2, 0).Position(2300, 210.0).Record(12, {int64_t(0)}).Block().Vertex(800100, -4700050);
  w.Entry(1, 1).Position(2300, 220.0).Record(14, {std::string("Main St")}).Block();
  w.Line(100.0, {{800100, -4700000}, {800100, -4700100}});
  const size_t betweenParts = w.Bytes().size();
  w.Line(200.0, {{800100, -4700100}, {800100, -4700200}});
  const size_t roadDone = w.Bytes().size();
  w.Entry(3, 2).Position(2300, 300.0).Block();
  w.Area(150.0, {{800200, -4700000}, {800200, -4700050}, {800250, -4700050}, {800200, -4700000}}, -1500.0);
  const std::string bytes = types + w.Bytes();

  // Each boundary: whole (how many features), told, or past what the
  // format can tell (a cut among the last type's definitions, or between
  // two parts of a line).
  const JobFileDump dump = JobFileDump::Parse(bytes);
  ASSERT_TRUE(dump.complete);
  size_t fourthType = 0;
  int typeRecords = 0;
  std::vector<size_t> boundaries;
  for (const auto& record : dump.records) {
    if ((record.type == 1 || record.type == 23) && ++typeRecords == 4) fourthType = record.offset;
    boundaries.push_back(record.offset);
  }
  boundaries.push_back(bytes.size());
  const std::map<size_t, size_t> whole = {{types.size(), 0},
                                          {types.size() + pointDone, 1},
                                          {types.size() + roadDone, 3},
                                          {bytes.size(), 4}};
  TestRoot root;
  int told = 0;
  for (size_t cut : boundaries) {
    if (cut < 28 || (cut > fourthType && cut < types.size()) || cut == types.size() + betweenParts) continue;
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(bytes.size()));
    root.WriteFile("CUT.QVJ", bytes.substr(0, cut));
    ExportedJob job;
    std::string error;
    ASSERT_TRUE(job.Read(root.Path() / "CUT.QVJ", error)) << error;
    auto it = whole.find(cut);
    if (it != whole.end()) {
      EXPECT_TRUE(job.Missing().empty()) << JoinedMissing(job);
      EXPECT_EQ(job.Features().size(), it->second);
    } else {
      EXPECT_FALSE(job.Missing().empty()) << "features read: " << job.Features().size();
      ++told;
    }
  }
  EXPECT_GT(told, 15);
}

TEST(ExportedJobTest, WhatIsMissingIsNamed) {
  const std::string types = jobwrite::TutorialJobFile("CUT");
  JobFileWriter w;
  w.Entry(0, 0).Position(2300, 100.0).Position(2300, 101.0).Block();
  const size_t afterBlock = w.Bytes().size();
  w.Vertex(800000, -4700000);
  const std::string bytes = types + w.Bytes();
  const JobFileDump dump = JobFileDump::Parse(bytes);
  size_t secondType = 0;
  int typeRecords = 0;
  for (const auto& record : dump.records) {
    if ((record.type == 1 || record.type == 23) && ++typeRecords == 2) secondType = record.offset;
  }
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"one type of four", bytes.substr(0, secondType),
       "its header names 4 feature types and it holds 1 (and no feature: features follow the types)"},
      {"the feature's block alone", bytes.substr(0, types.size() + afterBlock),
       "entry 0 (\"Str Light\") has 2 positions logged and the records end before its geometry"},
      {"inside its first position", bytes.substr(0, types.size() + 20),
       "entry 0 (\"Str Light\") is not finished"},
      {"inside its vertex", bytes.substr(0, bytes.size() - 3), "a damaged record at byte"},
  };
  TestRoot root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root.WriteFile("CUT.QVJ", c.bytes);
    ExportedJob job;
    std::string error;
    ASSERT_TRUE(job.Read(root.Path() / "CUT.QVJ", error)) << error;
    EXPECT_NE(JoinedMissing(job).find(c.says), std::string::npos) << JoinedMissing(job);
  }
  // A folder is no job, and is called a folder.
  ExportedJob job;
  std::string error;
  EXPECT_FALSE(job.Read(root.Path(), error));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

// What job_import carried goes to its feature as the records come: the
// job's layers, each feature's fid, and a deleted feature's among the
// removed. A damaged import record makes the whole job one of the
// device's (no layer, no feature carried, none removed), the job's own
// records told before its features'.
TEST(ExportedJobTest, ImportRecordsGoToTheirFeaturesAndDamageMakesAJobOfTheDevice) {
  auto tag = [](const std::string& text) { return jobwrite::JobFields{"ostrel-import\t" + text, int64_t(0)}; };
  struct Case {
    const char* name;
    const char* jobText;  // before the layer's, none when null
    const char* deletedFid;
    const char* says;  // empty: nothing missing
  } cases[] = {
      {"whole", nullptr, "8", ""},
      {"the deleted feature's fid damaged", nullptr, "eight", "its import records are damaged (a damaged import record of a feature (fid))"},
      {"the job's key and a fid damaged", "K\tnot-hex", "eight", "its import records are damaged (a damaged import record (import key))"},
  };
  TestRoot root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobFileWriter w;
    if (c.jobText != nullptr) w.Record(17, tag(c.jobText));
    w.Record(17, tag("L\t0\tlights\t1\tfid"));
    w.Entry(0, 0).Record(17, tag("I\t7\t")).Block().Vertex(800000, -4700000);
    w.Entry(1, 0).Record(17, tag(std::string("I\t") + c.deletedFid + "\t")).Block().Vertex(800001, -4700001);
    w.Entry(0xFFFF, 0);  // the feature before deleted
    w.Entry(2, 0).Block().Vertex(800002, -4700002);
    root.WriteFile("TAGS.QVJ", jobwrite::TutorialJobFile("TAGS") + w.Bytes());
    ExportedJob job;
    std::string error;
    ASSERT_TRUE(job.Read(root.Path() / "TAGS.QVJ", error)) << error;
    ASSERT_EQ(job.Features().size(), 2u);
    EXPECT_FALSE(job.Features()[1].origin.carried);
    if (*c.says == '\0') {
      EXPECT_EQ(JoinedMissing(job), "");
      ASSERT_TRUE(job.Origin());
      ASSERT_EQ(job.Origin()->layers.size(), 1u);
      EXPECT_EQ(job.Origin()->layers[0].name, "lights");
      EXPECT_TRUE(job.Features()[0].origin.carried);
      EXPECT_EQ(job.Features()[0].origin.fid, std::optional<int64_t>(7));
      ASSERT_EQ(job.Removed().size(), 1u);
      EXPECT_EQ(job.Removed()[0].typeIndex, 0);
      EXPECT_EQ(job.Removed()[0].origin.fid, std::optional<int64_t>(8));
    } else {
      EXPECT_NE(JoinedMissing(job).find(c.says), std::string::npos) << JoinedMissing(job);
      EXPECT_FALSE(job.Origin());
      EXPECT_FALSE(job.Features()[0].origin.carried);
      EXPECT_TRUE(job.Removed().empty());
    }
  }
}

}  // namespace
}  // namespace ostrel::desktop

