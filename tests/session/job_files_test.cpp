// Job files read and written as values: the jobs of two roots held at once
// beside the program's open job, what the file's own bytes say beside the
// document, and a written document read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop/jobwrite/job_file_writer.h"
#include "gis/job/job_record_io.h"
#include "gis/job/job_state.h"
#include "session/device_root.h"
#include "session/job_files.h"
#include "tests/support/test_root.h"

namespace ostrel::session {
namespace {

namespace fs = std::filesystem;
using jobwrite::JobFileWriter;
using testing::TestRoot;

// A tutorial job with `points` street lights logged.
std::string JobWithPoints(const char* name, int points) {
  JobFileWriter w;
  // The x coordinate carries the point's index, so a test can tell which point it read: entry 1
  // has x 800001. With no points only the tutorial job's own bytes remain.
  for (int i = 0; i < points; ++i) w.Entry(uint16_t(i), 0).Position(2300, 100.0 + i).Block().Vertex(800000 + i, -4700000);
  return jobwrite::TutorialJobFile(name) + w.Bytes();
}

TEST(JobFilesTest, TheJobsOfTwoRootsAreHeldAtOnceBesideTheProgramsOpenJob) {
  TestRoot first, second;
  first.WriteFile("DaVadero/NORTH.QVJ", JobWithPoints("NORTH", 2));
  second.WriteFile("DaVadero/SOUTH.QVJ", JobWithPoints("SOUTH", 3));
  // Counted before the two files are read, to be compared with the count afterwards.
  const int openEntries = GetJobDocument().entries.Count();
  JobDocument north, south;
  JobFileFacts northFacts, southFacts;
  // Found without case, as the device finds its files.
  const auto northFile = DeviceRoot(first.Path()).InternalFile("north.qvj");
  const auto southFile = DeviceRoot(second.Path()).InternalFile("SOUTH.QVJ");
  // Both lookups must succeed before their results are dereferenced below.
  ASSERT_TRUE(northFile && southFile);
  ASSERT_EQ(ReadJobFile(*northFile, north, northFacts), JobFileRead::kRead);
  ASSERT_EQ(ReadJobFile(*southFile, south, southFacts), JobFileRead::kRead);
  EXPECT_EQ(north.entries.Count(), 2);
  EXPECT_EQ(south.entries.Count(), 3);
  EXPECT_STREQ(north.name, "NORTH");
  EXPECT_STREQ(south.name, "SOUTH");
  // Checked first because the next line dereferences the geometry; its cast to a vertex holds
  // because JobWithPoints gives each entry a vertex.
  ASSERT_TRUE(north.entries[1].geometry);
  EXPECT_EQ(static_cast<const VertexRecord&>(*north.entries[1].geometry).x, 800001);
  EXPECT_EQ(GetJobDocument().entries.Count(), openEntries) << "the program's open job is not touched";
}

TEST(JobFilesTest, WhatTheFileSaysBesideTheDocument) {
  const std::string job = JobWithPoints("FACTS", 1);
  // Each case alters the same one-point job. The damaged record is built with an explicit length
  // of 11 (four bytes and the seven of "garbage"), since its zero bytes would otherwise end the
  // string early. The other magic replaces three bytes with three, so the length of the file stays
  // the same.
  struct Case {
    const char* name;
    std::string bytes;  // none: a folder of the name
    JobFileRead read;
    bool recordsAfterLoad;
  } cases[] = {
      {"whole", job, JobFileRead::kRead, false},
      {"zeros after the last record", job + std::string(700, '\0'), JobFileRead::kRead, false},
      {"a damaged record after the last", job + std::string("\x14\x00\x00\x00garbage", 11), JobFileRead::kRead, true},
      {"another magic", "PGX" + job.substr(3), JobFileRead::kNotAJob, false},
      {"a header cut short", job.substr(0, 20), JobFileRead::kNotAJob, false},
      {"a folder", "", JobFileRead::kCannotOpen, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestRoot root;
    const fs::path file = root.Internal() / "FACTS.QVJ";
    // Empty bytes mark the folder case: the path exists but cannot be read as a file.
    if (c.bytes.empty()) fs::create_directory(file);
    else root.WriteFile("DaVadero/FACTS.QVJ", c.bytes);
    JobDocument document;
    JobFileFacts facts;
    EXPECT_EQ(ReadJobFile(file, document, facts), c.read);
    // The facts and the document are looked at only for a file that was read.
    if (c.read != JobFileRead::kRead) continue;
    // The size covers the whole file, including what follows the last record: the 700 zeros or the
    // 11 damaged bytes count too.
    EXPECT_EQ(facts.size, c.bytes.size());
    EXPECT_EQ(facts.headerTypes, 4) << "the tutorial library's four types";
    // Zeros after the last record are not reported as further records; the damaged bytes are.
    EXPECT_EQ(facts.recordsAfterLoad, c.recordsAfterLoad);
    // Whatever follows the last record neither adds an entry nor costs the one before it.
    EXPECT_EQ(document.entries.Count(), 1);
  }
  JobDocument document;
  JobFileFacts facts;
  // A path that does not exist gives the same answer as the folder above.
  EXPECT_EQ(ReadJobFile("/nonexistent/FACTS.QVJ", document, facts), JobFileRead::kCannotOpen);
}

TEST(JobFilesTest, AWrittenJobReadsBackWithItsTypesAndFeatures) {
  TestRoot root;
  // Written without points, so the one entry found in the copy can only come from the callback
  // below.
  root.WriteFile("DaVadero/TUTOR.QVJ", JobWithPoints("TUTOR", 0));
  JobDocument read;
  JobFileFacts facts;
  ASSERT_EQ(ReadJobFile(root.Internal() / "TUTOR.QVJ", read, facts), JobFileRead::kRead);
  const fs::path copy = root.Internal() / "COPY.QVJ";
  // The callback adds records to the file being written: a feature entry, then a block record. The
  // && skips the block if the entry fails, and the lambda returns the joint outcome.
  ASSERT_TRUE(WriteJobFile(copy, read, false, [](JobFileStream& stream) {
    FeatureEntryRecord entry;
    entry.entryId = 0;
    entry.typeField = 1;
    return WriteJobRecord(entry, stream) && WriteJobRecord(BlockRecord(), stream);
  }));
  JobDocument back;
  // This reuses facts, so the check of recordsAfterLoad below speaks of the copy, not of the first
  // file.
  ASSERT_EQ(ReadJobFile(copy, back, facts), JobFileRead::kRead);
  // Must be an ASSERT: the loop below indexes both lists by the count of the first.
  ASSERT_EQ(back.featureTypes.Count(), read.featureTypes.Count());
  for (uint16_t t = 0; t < read.featureTypes.Count(); ++t) {
    EXPECT_STREQ(back.featureTypes[t]->name, read.featureTypes[t]->name);
    EXPECT_EQ(back.featureTypes[t]->definitions.Count(), read.featureTypes[t]->definitions.Count());
  }
  ASSERT_EQ(back.entries.Count(), 1);
  // The typeField of 1 written by the callback comes back as type index 1.
  EXPECT_EQ(back.entries[0].TypeIndex(), 1);
  EXPECT_FALSE(facts.recordsAfterLoad);
  // A file that cannot be made writes nothing.
  EXPECT_FALSE(WriteJobFile(root.Internal() / "no" / "such" / "X.QVJ", read, true));
}

}  // namespace
}  // namespace ostrel::session
