// Writing documents: the record order of a library and a new job, saving in
// one step, and a job written record by record loading back as it was.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "gis/job/attribute_values.h"
#include "gis/job/builtin_libraries.h"
#include "gis/job/job_record_io.h"
#include "tests/gis/job_fixture.h"

namespace ostrel::testing {
namespace {

using JobDocumentTest = JobFileTest;

// Reduces a dump to its type numbers in file order, so one vector comparison checks the whole
// layout of a file.
std::vector<int> TypesOf(const jobwrite::JobFileDump& dump) {
  std::vector<int> types;
  for (const jobwrite::DumpedRecord& r : dump.records) types.push_back(r.type);
  return types;
}

TEST_F(JobDocumentTest, WriteGivesHeaderKindThenEachTypeWithItsDefinitions) {
  JobDocument document;
  BuildTutorialLibrary(document);
  document.SetName("A job name longer than twenty");
  document.jobKind = kJobKindPostProcessing;
  document.jobInfo = std::make_unique<JobInfoRecord>();
  document.jobInfo->firstNumber = 3;

  ASSERT_TRUE(document.SaveFile("JOB.QVJ", false));
  jobwrite::JobFileDump dump = jobwrite::JobFileDump::Parse(Get("JOB.QVJ"));
  ASSERT_TRUE(dump.headerOk);
  EXPECT_TRUE(dump.complete);
  EXPECT_EQ(dump.name, "A job name longer th");
  EXPECT_EQ(dump.featureTypes, 4);
  EXPECT_EQ(dump.entries, 0);
  // The job kind, 25, leads. Each feature type, 1 or 23, is then followed directly by its own
  // definitions: 1 with 2 4 5, 1 with 5 2 4, 1 with 5 2 5, and 23 with 4, which makes the four
  // types of the header. The job info, 19, comes last.
  EXPECT_EQ(TypesOf(dump), (std::vector<int>{25, 1, 2, 4, 5, 1, 5, 2, 4, 1, 5, 2, 5, 23, 4, 19}));
  EXPECT_EQ(dump.records[0].fields, (jobwrite::JobFields{int64_t(2)}));

  ASSERT_TRUE(document.SaveFile("LIB.QVF", true));
  EXPECT_EQ(TypesOf(jobwrite::JobFileDump::Parse(Get("LIB.QVF"))).back(), 4);  // no job-level record
}

TEST_F(JobDocumentTest, SavingReplacesTheFileInOneStepOrNotAtAll) {
  JobDocument document;
  BuildGenericLibrary(document);
  Put("LIB.QVF", "old contents");
  // The temporary name is taken by a folder: the save fails and the old
  // file stays as it was.
  std::filesystem::create_directories(root_.Internal() / "LIB.QVF.TMP");
  EXPECT_FALSE(document.SaveFile("LIB.QVF", true));
  EXPECT_EQ(Get("LIB.QVF"), "old contents");
  // With the folder gone the temporary name is free again, and the same document saves without
  // being rebuilt.
  std::filesystem::remove(root_.Internal() / "LIB.QVF.TMP");

  ASSERT_TRUE(document.SaveFile("LIB.QVF", true));
  EXPECT_EQ(Get("LIB.QVF"), jobwrite::GenericLibraryFile());
  EXPECT_FALSE(Exists("LIB.QVF.TMP"));
  EXPECT_FALSE(document.SaveFile("..\\LIB.QVF", true));
}

TEST_F(JobDocumentTest, IndexOfFeatureEntryFindsOnlyItsOwnEntries) {
  JobDocument document;
  document.entries.Append(FeatureEntry{});
  document.entries.Append(FeatureEntry{});
  EXPECT_EQ(document.IndexOfFeatureEntry(&document.entries[1]), 1);
  // A default entry equal in content to the first in the array: the lookup goes by address, not by
  // value.
  FeatureEntry stranger;
  EXPECT_EQ(document.IndexOfFeatureEntry(&stranger), -1);
  EXPECT_EQ(document.IndexOfFeatureEntry(nullptr), -1);
  document.featureTypes.Append(std::make_unique<FeatureTypeRecord>());
  // The top bit marks a reopened entry and is no part of the type index, so 0x8000 still means
  // type 0. Index 1 is past the single type and gives null.
  document.entries[1].typeField = 0x8000;
  EXPECT_EQ(document.TypeOf(document.entries[1]), document.featureTypes[0].get());
  document.entries[1].typeField = 1;
  EXPECT_EQ(document.TypeOf(document.entries[1]), nullptr);
}

// A job made from the tutorial library and logged record by record with our
// own classes, as the job engine appends them.
class LoggedJob : public JobDocumentTest {
 protected:
  void Append(const JobRecord& record) {
    ASSERT_TRUE(WriteJobRecord(record, stream_));
    // Each byte count noted here is a length at which the file ends on a whole record; the crash
    // test relies on these rising in order.
    ends_.push_back(stream_.ByteCount());
  }
  void Entry(uint16_t id, uint16_t typeField) {
    FeatureEntryRecord entry;
    entry.entryId = id;
    entry.typeField = typeField;
    Append(entry);
  }
  void Values(const FeatureTypeRecord& type) {
    // Taken before the first value record is written, as text because Describe prints the offset
    // behind an @.
    valueStarts_.push_back(std::to_string(stream_.ByteCount()));
    for (const auto& definition : type.definitions) Append(*MakeAttributeValue(*definition));
    Append(BlockRecord{});
  }
  void Positions(int n) {
    for (int i = 0; i < n; ++i) {
      PositionRecord position;
      position.week = 2250;
      position.secondsOfWeek = 1000.0 + i;
      Append(position);
    }
  }

  void WriteJob() {
    JobDocument library;
    BuildTutorialLibrary(library);
    ASSERT_TRUE(library.SaveFile("TUT.QVF", true));
    JobDocument job;
    ASSERT_TRUE(job.LoadFile("TUT.QVF"));
    job.SetName("JOB1");
    job.jobKind = kJobKindRealTime;
    ASSERT_TRUE(stream_.Open("JOB1.QVJ", kJobFileCreate));
    ASSERT_TRUE(job.Write(stream_, false));
    // The first boundary covers the header, the job kind and the library together, so the cuts
    // start behind them.
    ends_.push_back(stream_.ByteCount());
    const FeatureTypeRecord& light = *job.featureTypes[0];
    const FeatureTypeRecord& road = *job.featureTypes[1];
    const FeatureTypeRecord& park = *job.featureTypes[2];

    Entry(0, 0);  // a street light
    Positions(3);
    Append(FeatureTimingRecord{});
    Values(light);
    Append(VertexRecord(-12345, -67890));

    Entry(1, 1);  // a road, with a point nested in it
    Positions(2);
    Entry(2, 0);
    Positions(1);
    PointOffsetRecord offset;
    offset.horizontal = 2.0;
    Append(offset);
    Values(light);
    Append(VertexRecord(5, 5));
    // Id 1 is already in the job, so this selects the road again instead of appending another; the
    // nested point stays entry 2.
    Entry(1, 1);  // back to the road
    Positions(2);
    Values(road);
    LineGeometryRecord first;
    first.AppendVertex(1, 1);
    first.AppendVertex(2, 2);
    Append(first);
    LineGeometryRecord second;
    second.AppendVertex(2, 2);
    second.AppendVertex(3, 1);
    Append(second);

    Entry(3, 2);  // a park, deleted
    Positions(2);
    // Removes the park, the entry selected before it. The values and the area that follow belong
    // to no entry and are dropped on loading.
    Entry(kDeletedEntryId, 2);
    Values(park);
    AreaGeometryRecord deleted;
    deleted.AppendVertex(9, 9);
    Append(deleted);

    JobKindRecord reopened;  // the job opened again for logging
    reopened.kind = kJobKindRealTime;
    Append(reopened);
    Entry(0, 0x8000);  // the street light reopened and moved
    Values(light);
    Append(VertexRecord(-12000, -67000));
    stream_.Close();
  }

  JobFileStream stream_;
  std::vector<size_t> ends_;
  std::vector<std::string> valueStarts_;  // where each Values call began
};

TEST_F(LoggedJob, LoadsBackIntoTheModelItWasLoggedAs) {
  WriteJob();
  JobDocument job;
  ASSERT_TRUE(job.LoadFile("JOB1.QVJ"));
  // Values was called for the light, the nested light, the road, the park and the reopened light,
  // so offsets 4, 2 and 1 survive: the reopened light replaces 0, and 3 went with the park.
  EXPECT_EQ(Describe(job),
            "kind 1 name JOB1 | Str Light:1/245 Road:1/524 Park:1/525 Soil dpth:23/4 | "
            "32768P(-12000,-67000)@" + valueStarts_[4] + " 1M[L(1,1;2,2;)L(2,2;3,1;)]@" +
                valueStarts_[2] + " 0P(5,5)@" + valueStarts_[1]);
  EXPECT_EQ(job.loadedLength, ends_.back());
}

TEST_F(LoggedJob, ACrashAnywhereLosesOnlyTheRecordItCut) {
  WriteJob();
  const std::string full = Get("JOB1.QVJ");
  std::map<size_t, std::string> prefixes;
  for (size_t end : ends_) {
    ResetJobState();
    JobDocument document;
    ASSERT_TRUE(Load(document, full.substr(0, end)));
    prefixes[end] = Describe(document);
  }
  for (size_t cut = ends_.front(); cut <= full.size(); cut += 5) {
    SCOPED_TRACE(cut);
    // The last boundary at or below the cut: with boundaries 100 and 120, a cut of 119 gives 100
    // and one of 120 gives 120. Starting at the first boundary keeps std::prev from stepping
    // before the beginning.
    size_t prefix = *std::prev(std::upper_bound(ends_.begin(), ends_.end(), cut));
    ResetJobState();
    JobDocument document;
    ASSERT_TRUE(Load(document, full.substr(0, cut)));
    EXPECT_EQ(Describe(document), prefixes[prefix]);
    EXPECT_EQ(document.loadedLength, prefix);
  }
}

}  // namespace
}  // namespace ostrel::testing
