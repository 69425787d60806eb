// Replaying job files: record sequences to the resulting entries and
// geometry, damaged files, and the room left for new features.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>

#include "gis/job/job_document.h"
#include "gis/job/job_record_io.h"
#include "gis/job/record_memory.h"
#include "tests/gis/job_fixture.h"

namespace ostrel::testing {
namespace {

// A job with a point type (0), a line type (1) with a menu, an area type (2)
// and a grid type (3).
jobwrite::JobFileWriter JobStart() {
  jobwrite::JobFileWriter w;
  // The order of the type calls fixes the indexes that Entry refers to, and 4 announces their
  // number to the header.
  w.Header("JOB1", 4).JobKind(1);
  w.FeatureType("Pt", 0).TextDefinition("Comment");
  w.FeatureType("Ln", 1).MenuDefinition("Kind", {"A", "B"});
  w.FeatureType("Ar", 2);
  w.GridType("Gr", 2, 2, 10.0, 0.0);
  return w;
}

// One record sequence, written behind JobStart, and the entries it must leave. An empty entries
// text marks the case whose 1500 entries are checked separately.
struct LoaderCase {
  const char* what;
  std::function<void(jobwrite::JobFileWriter&)> records;
  std::string entries;  // DescribeEntries after the load
};

std::vector<LoaderCase> LoaderCases() {
  // In the expected texts the number is the entry's type field, followed by P for a point, L for a
  // line, A for an area, M for several parts or - for no geometry.
  return {
      {"each new id appends exactly one entry, whatever its value",
       [](jobwrite::JobFileWriter& w) { w.Entry(0, 0).Vertex(1, 2).Entry(57, 1).Line(1.0, {{3, 4}}); },
       "0P(1,2) 1L(3,4;)"},
      {"an entry of an unknown type is not made and takes nothing",
       [](jobwrite::JobFileWriter& w) { w.Entry(0, 9).Vertex(1, 2).Line(1.0, {{3, 4}}).Entry(1, 0).Vertex(5, 6); },
       "0P(5,6)"},
      {"a deletion with no previous entry removes nothing",
       [](jobwrite::JobFileWriter& w) { w.Entry(0xFFFF, 0).Vertex(7, 7).Entry(0, 0).Vertex(1, 1); },
       "0P(1,1)"},
      {"a deletion removes the previous entry and drops what follows",
       [](jobwrite::JobFileWriter& w) {
         // Entry 1 is removed by the 0xFFFF record, which leaves the slot without an entry until
         // id 2 arrives.
         w.Entry(0, 0).Vertex(1, 1).Entry(1, 1).Entry(0xFFFF, 1);
         w.Record(12, {int64_t(1)}).Block().Line(2.0, {{5, 5}, {6, 6}});
         w.Entry(2, 2).Area(1.0, {{0, 0}, {1, 0}, {0, 0}}, 0.5);
       },
       "0P(1,1) 2A(0,0;1,0;0,0;)"},
      {"a deletion whose previous id is beyond the count removes nothing",
       [](jobwrite::JobFileWriter& w) { w.Entry(0, 0).Vertex(1, 1).Entry(40, 0).Entry(0xFFFF, 0).Vertex(2, 2); },
       "0P(1,1) 0-"},
      {"vertex records extend the current part",
       [](jobwrite::JobFileWriter& w) { w.Entry(0, 1).Line(3.0, {{1, 1}}).Vertex(2, -2).Vertex(3, 3); },
       "1L(1,1;2,-2;3,3;)"},
      {"a second part makes a multi-part container; later parts join it",
       [](jobwrite::JobFileWriter& w) {
         // The second line moves the first into a container; the vertex then goes to the newest
         // part, and the third line is added beside them.
         w.Entry(0, 1).Line(1.0, {{1, 1}}).Line(1.0, {{2, 2}}).Vertex(3, 3).Line(1.0, {{4, 4}});
       },
       "1M[L(1,1;)L(2,2;3,3;)L(4,4;)]"},
      {"a part after a point joins it in a container",
       [](jobwrite::JobFileWriter& w) { w.Entry(0, 2).Vertex(9, 9).Area(1.0, {{1, 1}}, 0.0); },
       "2M[P(9,9)A(1,1;)]"},
      {"a later point replaces the earlier one",
       [](jobwrite::JobFileWriter& w) { w.Entry(0, 0).Vertex(1, 1).Vertex(2, 2).Vertex(3, 3); },
       "0P(3,3)"},
      {"geometry without an entry is dropped",
       [](jobwrite::JobFileWriter& w) { w.Vertex(1, 1).Line(1.0, {{2, 2}}).Area(1.0, {}, 0.0).Entry(0, 0); },
       "0-"},
      {"reopening marks the entry revisited and drops its old geometry",
       [](jobwrite::JobFileWriter& w) {
         w.Entry(0, 1).Line(1.0, {{1, 1}, {2, 2}}).Entry(1, 0).Vertex(5, 5);
         // 0x8001 is the reopened mark plus type 1, printed as 32769. The entry keeps its place in
         // front of the point, and the new line replaces the old one instead of becoming a second
         // part.
         w.Entry(0, 0x8001).Line(2.0, {{1, 1}, {2, 2}, {3, 3}});
       },
       "32769L(1,1;2,2;3,3;) 0P(5,5)"},
      {"the other slot keeps its own entry",
       [](jobwrite::JobFileWriter& w) {
         // Slot 0 still holds entry 0 and its line after slot 1 has made an entry of its own, so
         // the vertex 2,2 extends that line.
         w.Entry(0, 1).Line(1.0, {{1, 1}}).Slot(1).Entry(1, 0).Vertex(5, 5).Slot(0).Vertex(2, 2);
         w.Slot(7).Vertex(3, 3);  // slot 7 does not exist: slot 0 stays
       },
       "1L(1,1;2,2;3,3;) 0P(5,5)"},
      {"reopening from the other slot lets go of the first slot's part",
       [](jobwrite::JobFileWriter& w) {
         // Selecting entry 0 in slot 1 drops the line that slot 0 was extending. Slot 0 must
         // forget the part, or the vertex would be written into freed memory; it keeps the entry,
         // and the vertex becomes a new point.
         w.Entry(0, 1).Line(1.0, {{1, 1}}).Slot(1).Entry(0, 1).Slot(0).Vertex(4, 4);
       },
       "1P(4,4)"},
      {"deleting an entry the other slot holds lets go of it",
       [](jobwrite::JobFileWriter& w) {
         w.Entry(0, 0).Vertex(1, 1).Entry(1, 1).Entry(2, 1).Line(1.0, {{7, 7}});
         // Slot 1 selects entry 0 and deletes it while slot 0 holds entry 2; the removal shifts
         // the later entries down by one.
         w.Slot(1).Entry(0, 0).Entry(0xFFFF, 0);
         w.Slot(0).Vertex(8, 8);  // slot 0's entry moved down from 2 to 1
         w.Slot(1).Vertex(9, 9);  // slot 1 holds nothing after the deletion
       },
       "1- 1L(7,7;8,8;)"},
      {"a new entry in the other slot keeps the held part valid",
       [](jobwrite::JobFileWriter& w) {
         w.Entry(0, 1).Line(1.0, {{1, 1}});
         w.Slot(1);
         // Growing moves the entries to new storage, but the geometry is owned through a pointer
         // and stays where it is, so slot 0 can go on extending the line.
         for (int i = 1; i <= 1500; ++i) w.Entry(uint16_t(i), 3);  // the entry array grows
         w.Slot(0).Vertex(2, 2);
         // Deletes the newest entry: 1501 becomes the 1500 that the test expects.
         w.Slot(1).Entry(0xFFFF, 3);
       },
       ""},
  };
}

class JobLoaderTest : public JobFileTest {};

TEST_F(JobLoaderTest, RecordSequencesGiveTheirEntriesAndGeometry) {
  for (const LoaderCase& c : LoaderCases()) {
    SCOPED_TRACE(c.what);
    // Puts shared job state back, so no case sees what the one before it left.
    ResetJobState();
    jobwrite::JobFileWriter w = JobStart();
    c.records(w);
    JobDocument document;
    ASSERT_TRUE(Load(document, w.Bytes()));
    if (c.entries.empty()) {
      // Only the first entry and its grown line matter here.
      ASSERT_EQ(document.entries.Count(), 1500);
      EXPECT_EQ(DescribeGeometry(document.entries[0].geometry.get()), "L(1,1;2,2;)");
    } else {
      EXPECT_EQ(DescribeEntries(document), c.entries);
    }
    // Dropped records are still read and counted; the loaded length runs to the end of the file.
    EXPECT_EQ(document.loadedLength, w.Bytes().size());
  }
}

TEST_F(JobLoaderTest, TypesDefinitionsKindAndJobLevelRecordAreKept) {
  jobwrite::JobFileWriter w = JobStart();
  w.Record(19, {int64_t(1), std::string("first"), std::string(), int64_t(2)});
  w.TextDefinition("Orphan?");  // belongs to the grid type
  w.JobKind(2);
  // A later job kind or job info replaces the earlier one, so kind 2 and the text second remain.
  w.Record(19, {int64_t(1), std::string("second"), std::string(), int64_t(2)});
  JobDocument document;
  ASSERT_TRUE(Load(document, w.Bytes()));
  EXPECT_EQ(Describe(document), "kind 2 name JOB1 | Pt:1/5 Ln:1/2 Ar:1/ Gr:23/5 info second | ");

  // A definition before the first type has nothing to belong to and is dropped, without ending the
  // load.
  jobwrite::JobFileWriter orphan;
  orphan.Header("", 0).TextDefinition("No type").FeatureType("T", 0);
  JobDocument library;
  ASSERT_TRUE(Load(library, orphan.Bytes()));
  EXPECT_EQ(Describe(library), "kind 0 name  | T:1/ | ");
}

TEST_F(JobLoaderTest, ValueOffsetIsTheStartOfTheFirstValueRecord) {
  jobwrite::JobFileWriter w = JobStart();
  w.Entry(0, 1).Position(2250, 10.0);
  // Taken behind the position, which is not a value; of the three value records only the first
  // sets the offset.
  size_t firstValue = w.Bytes().size();
  w.Record(12, {int64_t(1)}).Record(13, {2.5}).Record(14, {std::string("x")}).Block();
  w.Line(1.0, {{1, 1}});
  w.Entry(1, 0).Vertex(2, 2);  // no values: offset stays 0
  JobDocument document;
  ASSERT_TRUE(Load(document, w.Bytes()));
  EXPECT_EQ(DescribeEntries(document), "1L(1,1;)@" + std::to_string(firstValue) + " 0P(2,2)");
}

TEST_F(JobLoaderTest, ZeroRunsBetweenRecordsAreSkipped) {
  jobwrite::JobFileWriter w = JobStart();
  w.Raw(std::string(5, '\0')).Entry(0, 0).Raw(std::string(1, '\0')).Vertex(1, 1).Raw(std::string(300, '\0'));
  JobDocument document;
  ASSERT_TRUE(Load(document, w.Bytes()));
  EXPECT_EQ(DescribeEntries(document), "0P(1,1)");
  // Zeros between records lie within the loaded length, but the 300 behind the last one do not:
  // the length marks the end of the last record.
  EXPECT_EQ(document.loadedLength, w.Bytes().size() - 300);

  jobwrite::JobFileWriter zeros;
  zeros.Header("Z", 0).Raw(std::string(1000, '\0'));
  JobDocument empty;
  ASSERT_TRUE(Load(empty, zeros.Bytes()));
  EXPECT_EQ(Describe(empty), "kind 0 name Z | | ");
}

struct DamageCase {
  const char* what;
  std::function<void(jobwrite::JobFileWriter&)> damage;
};

TEST_F(JobLoaderTest, ADamagedRecordEndsTheLoadQuietlyAndKeepsWhatCameBefore) {
  const DamageCase cases[] = {
      {"bad check sum", [](jobwrite::JobFileWriter& w) { w.RawRecord(20, std::string(8, '\1'), 0x0009); }},
      {"type 3", [](jobwrite::JobFileWriter& w) { w.RawRecord(3, ""); }},
      {"type 26", [](jobwrite::JobFileWriter& w) { w.RawRecord(26, std::string(4, '\0')); }},
      {"type 255", [](jobwrite::JobFileWriter& w) { w.Raw(std::string(20, '\xFF')); }},
      {"negative menu item length",
       [](jobwrite::JobFileWriter& w) { w.RawRecord(2, std::string("\0\1M\0\0\0\2\0\1A\x80\0\0\0", 14)); }},
      {"huge menu item count",
       [](jobwrite::JobFileWriter& w) { w.RawRecord(2, std::string("\0\1M\0\0\xFF\xFF\0\1A", 10)); }},
      {"huge string length", [](jobwrite::JobFileWriter& w) { w.RawRecord(14, std::string("\x7F\xFFshort", 7)); }},
      {"huge vertex count", [](jobwrite::JobFileWriter& w) { w.RawRecord(21, std::string("\xFF\xFF", 2) + std::string(8, '\0')); }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetJobState();
    jobwrite::JobFileWriter w = JobStart();
    w.Entry(0, 0).Vertex(1, 1);
    // The end of the last whole record, where the loaded length must stop.
    size_t good = w.Bytes().size();
    c.damage(w);
    w.Entry(1, 0).Vertex(2, 2);  // after the damage: never reached
    JobDocument document;
    ASSERT_TRUE(Load(document, w.Bytes()));
    EXPECT_EQ(DescribeEntries(document), "0P(1,1)");
    EXPECT_EQ(document.entries.Count(), 1);
    EXPECT_EQ(document.loadedLength, good);
    EXPECT_LT(RecordMemoryCounter(), 200000);  // nothing huge was allocated
  }
}

TEST_F(JobLoaderTest, ShortReadsNeverPassTheCheckSum) {
  // A job-kind record of kind 0 at the end of the file, its check word cut
  // after one byte: the missing byte must not read as the 0 that would match.
  jobwrite::JobFileWriter w = JobStart();
  size_t good = w.Bytes().size();
  JobDocument document;
  ASSERT_TRUE(Load(document, w.Bytes() + std::string("\x19\0\0\0\0\0\0", 7)));
  EXPECT_EQ(document.jobKind, 1);
  EXPECT_EQ(document.loadedLength, good);
  // The same with the payload cut: a menu value whose index is missing.
  ResetJobState();
  JobDocument cut;
  w.Entry(0, 0);
  ASSERT_TRUE(Load(cut, w.Bytes() + std::string("\x0C\0\0\0\0", 5)));
  // The entry itself was complete and stays; the cut value leaves no offset behind it.
  EXPECT_EQ(DescribeEntries(cut), "0-");
}

TEST_F(JobLoaderTest, ABadHeaderFailsTheLoad) {
  JobDocument document;
  jobwrite::JobFileWriter wrongMagic;
  wrongMagic.Header("J", 0, 0, "PGJX").JobKind(1);
  EXPECT_FALSE(Load(document, wrongMagic.Bytes()));
  jobwrite::JobFileWriter good = JobStart();
  // One byte short of the 28-byte header.
  EXPECT_FALSE(Load(document, good.Bytes().substr(0, 27)));
  EXPECT_FALSE(Load(document, ""));
  EXPECT_FALSE(document.LoadFile("MISSING.QVJ"));
  EXPECT_FALSE(document.LoadFile("..\\T.QVJ"));
}

TEST_F(JobLoaderTest, ACutFileLoadsAsItsLongestCompletePrefix) {
  jobwrite::JobFileWriter w = JobStart();
  w.Entry(0, 1).Position(2250, 1.0).Position(2250, 2.0).Record(11, {int64_t(2250), 1.0, 2.0, int64_t(0),
                                                                    int64_t(0), int64_t(1), int64_t(0)});
  w.Record(12, {int64_t(0)}).Block().Line(5.0, {{1, 1}, {2, 2}, {3, 3}});
  w.Entry(1, 0).Record(15, {1.0, 2.0, 3.0}).Record(14, {std::string("comment")}).Block().Vertex(4, 4);
  // Reopens entry 0, so prefixes before and after this record describe its line, values and flag
  // differently.
  w.Entry(0, 0x8001).Record(12, {int64_t(1)}).Block().Line(6.0, {{1, 1}, {5, 5}}).Vertex(6, 6);
  const std::string& full = w.Bytes();
  const std::vector<size_t>& ends = w.Boundaries();
  std::map<size_t, std::string> prefixes;
  for (size_t end : ends) {
    ResetJobState();
    JobDocument expected;
    ASSERT_TRUE(Load(expected, full.substr(0, end)));
    prefixes[end] = Describe(expected);
  }
  // 28 bytes is the header alone, the shortest file that loads.
  for (size_t cut = 28; cut <= full.size(); ++cut) {
    SCOPED_TRACE(cut);
    // upper_bound finds the first boundary past the cut and std::prev steps back to the last one
    // at or below it. The end of the header has to be among the boundaries, or a cut of 28 would
    // step before the beginning.
    size_t prefix = *std::prev(std::upper_bound(ends.begin(), ends.end(), cut));
    const std::string& want = prefixes[prefix];
    ResetJobState();
    JobDocument document;
    ASSERT_TRUE(Load(document, full.substr(0, cut)));
    EXPECT_EQ(Describe(document), want);
    EXPECT_EQ(document.loadedLength, prefix);
  }
}

TEST_F(JobLoaderTest, TruncatedAndBitFlippedJobsNeverCrashOrLeak) {
  jobwrite::JobFileWriter w = JobStart();
  for (int i = 0; i < 6; ++i) {
    w.Entry(uint16_t(i), uint16_t(i % 4)).Position(2250, i);
    w.Record(12, {int64_t(1)}).Record(14, {std::string("text")}).Block();
    w.Line(1.0, {{i, i}, {i + 1, i}}).Vertex(i, -i).Slot(uint16_t(i % 2));
  }
  w.Entry(0xFFFF, 1).Record(19, {int64_t(1), std::string("a"), std::string("b"), int64_t(2)});
  const std::string good = w.Bytes();
  // A fixed seed repeats the same damage in each run, so a failing round can be reproduced.
  std::mt19937 random(37);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    // Every third round is shortened to between 28 bytes and the full length: the remainder runs
    // from 0 to size - 28.
    if (round % 3 == 0) bytes.resize(28 + random() % (bytes.size() - 27));
    int flips = 1 + int(random() % 6);
    for (int f = 0; f < flips; ++f) {
      // Any byte may be hit, the header included, so a load may also fail; a flip of 0x80 in the
      // high byte of a length makes it negative.
      size_t at = random() % bytes.size();
      // Flips in the count and length fields matter most; aim some there.
      bytes[at] = char(bytes[at] ^ (round % 2 ? 0x80 : 1 << (random() % 8)));
    }
    ResetJobState();
    JobDocument document;
    bool loaded = Load(document, bytes);
    if (loaded) {
      EXPECT_LE(document.loadedLength, bytes.size());
    }
    EXPECT_LE(document.entries.Count(), document.entries.Capacity());
  }
}

// Writes down what an observer of a load is told, from the first entry
// record on: "t<type>@<entry>" a record and the entry it belongs to,
// "s<entry>" (with "+" when appended) an entry selected, "r<entry>" removed.
class LoadLog : public JobLoadObserver {
 public:
  std::string log;
  void OnRecord(const JobRecord& record, int entry) override {
    // Latches at the first entry record, which keeps the records of JobStart out of the log.
    started_ = started_ || record.TypeCode() == kJobRecordFeatureEntry;
    if (started_) Add("t" + std::to_string(record.TypeCode()) + "@" + std::to_string(entry));
  }
  void OnEntrySelected(int entry, bool appended) override {
    Add("s" + std::to_string(entry) + (appended ? "+" : ""));
  }
  void OnEntryRemoved(int entry) override { Add("r" + std::to_string(entry)); }

 private:
  void Add(const std::string& item) { log += (log.empty() ? "" : " ") + item; }
  bool started_ = false;
};

TEST_F(JobLoaderTest, AnObserverHearsEveryRecordWithItsEntryAndEveryChangeOfTheEntries) {
  jobwrite::JobFileWriter w = JobStart();
  w.Entry(0, 0).Position(2250, 1.0).Entry(1, 1);
  w.Slot(1).Position(2250, 2.0).Slot(0).Position(2250, 3.0);
  w.Entry(0xFFFF, 1).Block().Entry(0, 0x8000).Record(15, {90.0, 1.0, 0.0});
  Put("T.QVJ", w.Bytes());
  JobFileStream stream;
  ASSERT_TRUE(stream.Open("T.QVJ", kJobFileRead));
  JobDocument document;
  LoadLog observer;
  ASSERT_TRUE(LoadJobFile(document, stream, true, &observer));
  // A record is reported with the entry selected before it takes effect: t6@-1 comes before s0+.
  // Slot 1 starts without an entry, so its position is logged at -1, while slot 0 returns to entry
  // 1. The deletion reports r1 and then s-1, and reopening entry 0 gives s0 without the plus.
  EXPECT_EQ(observer.log,
            "t6@-1 s0+ t10@0 t6@0 s1+ t18@1 t10@-1 t18@-1 t10@1 t6@1 r1 s-1 t24@-1 t6@-1 s0 t15@0");
  EXPECT_EQ(DescribeEntries(document), "32768-");
}

TEST_F(JobLoaderTest, ReachingTheRecordMemoryLimitFailsTheLoad) {
  jobwrite::JobFileWriter w = JobStart();
  w.Entry(0, 1).Line(1.0, {{1, 1}});
  // Leaves 1500 bytes, far less than the room for a thousand entries of 12 bytes that a load sets
  // aside.
  ChargeRecordMemory(kRecordMemoryLimit - 1500);
  JobDocument document;
  EXPECT_FALSE(Load(document, w.Bytes()));
  EXPECT_TRUE(IsRecordMemoryExhausted());
  // Clearing the document is the reset between jobs.
  document.Clear();
  EXPECT_EQ(RecordMemoryCounter(), 0);
  EXPECT_TRUE(Load(document, w.Bytes()));
}

TEST_F(JobLoaderTest, AVertexThatAFullPartCannotTakeFailsTheLoad) {
  // 65535 vertices fill a part completely. The vertex after it cannot be appended, and the load
  // fails instead of losing it silently.
  jobwrite::JobVertices full(65535, {1, 1});
  jobwrite::JobFileWriter w = JobStart();
  w.Entry(0, 1).Line(1.0, full).Vertex(2, 2);
  JobDocument document;
  EXPECT_FALSE(Load(document, w.Bytes()));
}

TEST_F(JobLoaderTest, AfterALoadThereIsRoomForAThousandNewFeatures) {
  // The hint is the entry count announced in the header. Whether it is too low, right or far too
  // high, the capacity ends up at the entries found plus 1000.
  for (uint16_t hint : {0, 1000, 64534}) {
    SCOPED_TRACE(hint);
    jobwrite::JobFileWriter w;
    w.Header("J", 1, hint).JobKind(1).FeatureType("Pt", 0);
    for (int i = 0; i < 1000; ++i) w.Entry(uint16_t(i), 0);
    ResetJobState();
    JobDocument document;
    ASSERT_TRUE(Load(document, w.Bytes()));
    EXPECT_EQ(document.entries.Count(), 1000);
    EXPECT_EQ(document.entries.Capacity(), 2000);
  }
  JobDocument document;
  jobwrite::JobFileWriter big;
  big.Header("J", 1, 64534);
  Put("H.QVJ", big.Bytes());
  JobFileStream stream;
  ASSERT_TRUE(stream.Open("H.QVJ", kJobFileRead));
  ASSERT_TRUE(document.ReadHeader(stream));
  // The header alone reserves the announced 64534 plus 1000, one below the limit of 65535
  // elements.
  EXPECT_EQ(document.entries.Capacity(), 65534);
  EXPECT_EQ(document.featureTypes.Capacity(), 1);
}

TEST_F(JobLoaderTest, AppendingAfterABrokenTailKeepsLaterRecords) {
  jobwrite::JobFileWriter w = JobStart();
  w.Entry(0, 0).Vertex(1, 1);
  std::string bytes = w.Bytes() + std::string("\x14\0\0\0\0\0", 6);  // a vertex cut by a crash
  Put("J.QVJ", bytes);
  JobDocument document;
  ASSERT_TRUE(document.LoadFile("J.QVJ"));
  EXPECT_EQ(document.loadedLength, w.Bytes().size());

  // The cut has to come before the append. Behind the broken vertex the new records would never be
  // reached, because a load ends at the first damaged record.
  ASSERT_TRUE(CutJobFileTail("J.QVJ", document.loadedLength));
  JobFileStream stream;
  ASSERT_TRUE(stream.Open("J.QVJ", kJobFileAppend));
  FeatureEntryRecord entry;
  // Id 1 has not been used, so loading appends a second entry.
  entry.entryId = 1;
  ASSERT_TRUE(WriteJobRecord(entry, stream));
  ASSERT_TRUE(WriteJobRecord(VertexRecord(5, 5), stream));
  stream.Close();

  ResetJobState();
  JobDocument reloaded;
  ASSERT_TRUE(reloaded.LoadFile("J.QVJ"));
  EXPECT_EQ(DescribeEntries(reloaded), "0P(1,1) 0P(5,5)");
  EXPECT_EQ(Get("J.CUT"), std::string("\x14\0\0\0\0\0", 6));
}

}  // namespace
}  // namespace ostrel::testing
