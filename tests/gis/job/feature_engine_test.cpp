// Features of the job engine: their geometry as fixes are logged, nesting,
// finishing (not of a feature without a position), deleting, resuming and
// repeating, the records each step appends, the memory and storage check,
// and a feature type whose record carries an unknown geometry kind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <csignal>

#include "frame/device/alarms.h"
#include "frame/device/data_storage_root.h"
#include "gis/job/data_storage_room.h"
#include "gis/job/feature_values.h"
#include "gis/job/record_memory.h"
#include "platform/storage/volume_space.h"
#include "platform/win/beep.h"
#include "tests/gis/job_engine_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/maths_constants.h"

namespace ostrel::testing {
namespace {

// Feature types of "TUTORIAL.QVF".
enum TutorialType : int { kStreetLight = 0, kRoad = 1, kPark = 2, kSoilDepth = 3 };

// Drives the job engine the way a user in the field would: make a job, set a fix, start a feature,
// log fixes, then finish, delete, resume or repeat it. The engine's state is shared by these
// calls: the job document with its entries, one slot per nesting level for the open features, the
// alarms and the stopped flag. Many tests end by comparing InMemory() with Reloaded(), so that the
// records appended on the way must rebuild the same job, or by looking at the last records of
// Dump(). A job must be open before a feature can start.
class FeatureEngineTest : public JobEngineTest {
 protected:
  // Logs fixes i = 1..n at (45 N, 7 E + i x 0.0001 deg), second 1000 + i, all
  // on one receiver thread.
  void LogTrack(int from, int to) {
    // The thread is joined before the function returns, so a test can read the document afterwards
    // without a lock, and the captured arguments outlive the thread.
    std::thread receiver([&] {
      for (int i = from; i <= to; ++i) {
        SetFix(45.0, 7.0 + i * 0.0001, 1000.0 + i);
        LogFixToJob();
      }
    });
    receiver.join();
  }
  // A failed ASSERT here leaves only this helper; the calling test goes on. The fix set beforehand
  // becomes the feature's first vertex, which is why the vertex counts below are one more than the
  // fixes logged.
  void StartLogging(int type, bool nested = false) {
    ASSERT_TRUE(StartFeature(type, nested));
    ASSERT_TRUE(BeginFeatureLogging());
  }
  // By default this gives the newest part, the one that grows. For a geometry of a single part the
  // index is ignored. The cast is unchecked, so the entry must hold a line. Fetch the reference
  // again after more logging, since a line that outgrows its part gets a geometry of another kind.
  const LineGeometryRecord& Part(const FeatureEntry& entry, int part = -1) {
    const GeometryRecord* geometry = entry.geometry.get();
    if (geometry->Kind() == kGeometryMultiPart) {
      const auto& parts = static_cast<const MultiPartGeometry&>(*geometry).parts;
      geometry = parts[size_t(part < 0 ? parts.Count() - 1 : part)].get();
    }
    return static_cast<const LineGeometryRecord&>(*geometry);
  }
  // Names a place in the array, not a feature: once an earlier entry is deleted, the same index
  // gives the next feature.
  FeatureEntry& Entry(int index) { return GetJobDocument().entries[size_t(index)]; }
  // Numbers come out with the six decimals of std::to_string, so 3 reads "3.000000" and the tests
  // build their expected text the same way. A type code that is neither menu nor number is taken
  // as text.
  std::string ValueText(const AttributeValueList& values, size_t i) {
    const AttributeValue& value = *values[i];
    switch (value.TypeCode()) {
      case kJobRecordMenuValue: return std::to_string(static_cast<const MenuAttributeValue&>(value).index);
      case kJobRecordNumericValue: return std::to_string(static_cast<const NumericAttributeValue&>(value).value);
      default: return static_cast<const TextAttributeValue&>(value).text;
    }
  }
  // Works on the slot of the current level, so a feature must be open, and its type must have a
  // menu, a number and a text in that order, as the street light has. The casts do not check this.
  void SetValues(int menu, double number, const std::string& text) {
    AttributeValueList& values = GetFeatureSlot(GetJobState().level).values;
    static_cast<MenuAttributeValue&>(*values[0]).index = menu;
    static_cast<NumericAttributeValue&>(*values[1]).value = number;
    static_cast<TextAttributeValue&>(*values[2]).text = text;
  }
};

TEST_F(FeatureEngineTest, ALineContinuesInASecondPartPast999Vertices) {
  ASSERT_TRUE(NewJob());
  SetFix(45.0, 7.0, 1000.0);
  StartLogging(kLineType);
  // The starting vertex and 998 fixes make 999, which just fills the first part. The next two
  // fixes open the second part, which holds the copied joint and those two vertices, three in all.
  LogTrack(1, 998);
  FeatureEntry& line = *GetOpenFeature();
  ASSERT_EQ(line.geometry->Kind(), kGeometryLine);
  EXPECT_EQ(Part(line).vertices.Count(), 999);
  LogTrack(999, 1000);
  ASSERT_EQ(line.geometry->Kind(), kGeometryMultiPart);
  const LineGeometryRecord& first = Part(line, 0);
  const LineGeometryRecord& second = Part(line, 1);
  EXPECT_EQ(first.vertices.Count(), 999);
  ASSERT_EQ(second.vertices.Count(), 3);
  EXPECT_EQ(second.vertices[0], first.vertices.Back()) << "the new part starts at the old part's end";
  EXPECT_EQ(second.vertices[2], (Vertex{VertexOf(45.0, 7.1)[0], VertexOf(45.0, 7.1)[1]}));
  // The second part's length covers the whole line so far, about 7.9 km for 1000 steps, not just
  // the two steps it holds itself.
  EXPECT_NEAR(second.length, 1000 * 0.0001 * kDeg * kEarthRadius * std::cos(45.0 * kDeg), 0.5)
      << "the measure's running length";
  ASSERT_TRUE(FinishFeature(false));
  EXPECT_EQ(Reloaded(), InMemory());
  // Each of the two parts is written as a geometry record of its own.
  EXPECT_EQ(OfType(Dump(), 21).size(), 2u);
}

TEST_F(FeatureEngineTest, WhileTheReceiverAveragesTheLastVertexIsReplaced) {
  ASSERT_TRUE(NewJob());
  SetFix(45.0, 7.0, 1000.0);
  StartLogging(kLineType);
  LogTrack(1, 2);
  // Before averaging starts the line holds the start and fixes 1 and 2. Fixes 3, 4 and 5 each
  // overwrite the last vertex, so the count stays at three and the end lies at fix 5.
  SetAveragingStartTime(1002);
  LogTrack(3, 5);
  const LineGeometryRecord& line = Part(*GetOpenFeature());
  ASSERT_EQ(line.vertices.Count(), 3);
  EXPECT_EQ(line.vertices.Back(), (Vertex{VertexOf(45.0, 7.0005)[0], VertexOf(45.0, 7.0005)[1]}));
  EXPECT_EQ(OfType(Dump(), 10).size(), 5u) << "every fix is still a position record";
}

TEST_F(FeatureEngineTest, EachLoggedVertexBeepsWhenTheBeeperSettingSaysSo) {
  ASSERT_TRUE(NewJob());
  SetFix(45.0, 7.0, 1000.0);
  StartLogging(kLineType);
  WriteSetting(setting::BeeperMode, int32_t(1));
  // Reset after the start, so that only the fixes below are counted. The setting changes while the
  // line is open and must take effect at the next vertex: 1 stays silent, 2 beeps.
  win::ResetBeepCount();
  LogFix(45.0, 7.001, 1001.0);
  EXPECT_EQ(win::BeepCount(), 0u);
  WriteSetting(setting::BeeperMode, int32_t(2));
  LogFix(45.0, 7.002, 1002.0);
  EXPECT_EQ(win::BeepCount(), 1u);
}

TEST_F(FeatureEngineTest, FinishingAnAreaClosesItsRingAndMeasuresIt) {
  ASSERT_TRUE(NewJob());
  SetFix(45.0, 7.0, 1000.0);
  StartLogging(kAreaType);
  LogFix(45.0, 7.001, 1001.0);
  LogFix(45.001, 7.001, 1002.0);
  LogFix(45.001, 7.0, 1003.0);
  // Taken before finishing, because the slot is emptied then and GetOpenFeature() no longer leads
  // to the entry.
  FeatureEntry& area = *GetOpenFeature();
  ASSERT_TRUE(FinishFeature(false));
  const auto& ring = static_cast<const AreaGeometryRecord&>(*area.geometry);
  // Four fixes were logged; the fifth vertex is the copy of the first that finishing adds.
  ASSERT_EQ(ring.vertices.Count(), 5);
  EXPECT_EQ(ring.vertices[4], ring.vertices[0]);
  // About 78.6 m x 111.2 m.
  EXPECT_NEAR(std::abs(ring.area), 0.001 * kDeg * kEarthRadius * 0.001 * kDeg * kEarthRadius *
                                       std::cos(45.0005 * kDeg), 1.0);
  // Both pairs of sides count, about 380 m in all, so the closing side from the last fix back to
  // the start must be included.
  EXPECT_NEAR(ring.length, 2 * 0.001 * kDeg * kEarthRadius * (1 + std::cos(45.0005 * kDeg)), 0.1);
  EXPECT_EQ(Reloaded(), InMemory());
  jobwrite::JobFileDump dump = Dump();
  std::vector<jobwrite::DumpedRecord> areas = OfType(dump, 22);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(Vertices(areas[0]).size(), 5u);
  // Finishing: timing, values, block, geometry.
  EXPECT_EQ(Types(dump, dump.records.size() - 4), (std::vector<uint8_t>{11, 14, 24, 22}));
}

TEST_F(FeatureEngineTest, ANestedFeatureReturnsToItsParentWhichKeepsItsNewFeatureFlag) {
  ASSERT_TRUE(NewJob());
  SetFix(45.0, 7.0, 1000.0);
  StartLogging(kLineType);
  ASSERT_TRUE(CanStartNestedFeature());
  StartLogging(kPointType, true);
  // Nesting goes one level deep: while the nested point is open, another cannot be started.
  EXPECT_TRUE(IsNestedFeatureOpen());
  EXPECT_FALSE(CanStartNestedFeature());
  LogFix(45.0, 7.001, 1001.0);
  ASSERT_TRUE(FinishFeature(false));
  EXPECT_FALSE(IsNestedFeatureOpen());
  EXPECT_TRUE(GetJobState().returnedToParent);
  EXPECT_EQ(GetOpenFeature(), &Entry(0));
  EXPECT_TRUE(IsNewFeatureOpen()) << "the parent may still be deleted";
  EXPECT_TRUE(IsFeatureLoggingActive()) << "the parent logs on";
  jobwrite::JobFileDump dump = Dump();
  // Returning to the parent appends a type 6 record with the parent's entry index and type. The
  // nested feature's records came in between, and this one makes the records after it belong to
  // the parent again.
  EXPECT_EQ(dump.records.back().type, 6);
  EXPECT_EQ(dump.records.back().fields, (jobwrite::JobFields{int64_t(0), int64_t(kLineType)}));
  LogFix(45.0, 7.002, 1002.0);
  EXPECT_EQ(Part(Entry(0)).vertices.Count(), 3);
  ASSERT_TRUE(FinishFeature(false));
  EXPECT_EQ(Reloaded(), InMemory());

  // A revisited parent is re-selected with bit 15.
  ASSERT_TRUE(ResumeFeature(&Entry(0)));
  StartLogging(kPointType, true);
  ASSERT_TRUE(FinishFeature(false));
  // The parent was finished and resumed before the nesting, so its type index carries 0x8000, and
  // the feature does not count as new after the return either.
  EXPECT_EQ(Dump().records.back().fields, (jobwrite::JobFields{int64_t(0), int64_t(0x8000 | kLineType)}));
  EXPECT_FALSE(IsNewFeatureOpen()) << "a resumed feature is not new";
}

TEST_F(FeatureEngineTest, DeletingANestedFeatureReturnsToTheParentAndReloadsTheSame) {
  ASSERT_TRUE(NewJob());
  SetFix(45.0, 7.0, 1000.0);
  StartLogging(kPointType);
  ASSERT_TRUE(FinishFeature(false));
  StartLogging(kAreaType);
  LogFix(45.0, 7.001, 1001.0);
  StartLogging(kLineType, true);
  LogFix(45.001, 7.001, 1002.0);
  // Removes the innermost open feature, here the nested line in entry 2. Entry 1, the area, is
  // open again at level 0. Unlike finishing, deleting does not set returnedToParent.
  DeleteLastFeature();
  EXPECT_EQ(GetJobDocument().entries.Count(), 2);
  EXPECT_EQ(GetOpenFeature(), &Entry(1));
  EXPECT_FALSE(GetJobState().returnedToParent);
  EXPECT_EQ(GetJobState().level, 0);
  LogFix(45.001, 7.0, 1003.0);
  ASSERT_TRUE(FinishFeature(false));
  EXPECT_EQ(InMemory().substr(0, 2), "0P");
  EXPECT_EQ(Reloaded(), InMemory());

  // Deleting the only open feature leaves no feature open.
  StartLogging(kPointType);
  DeleteLastFeature();
  EXPECT_EQ(GetOpenFeature(), nullptr);
  EXPECT_EQ(GetJobDocument().entries.Count(), 2);
  EXPECT_EQ(Reloaded(), InMemory());
}

TEST_F(FeatureEngineTest, ReferencesToLaterEntriesFollowThemWhenOneIsDeleted) {
  ASSERT_TRUE(NewJob());
  SetFix(45.0, 7.0, 1000.0);
  for (int i = 0; i < 5; ++i) {
    SetFix(45.0, 7.0 + i * 0.001, 1000.0 + i);
    StartLogging(kPointType);
    ASSERT_TRUE(FinishFeature(false));
  }
  // The resumed entry becomes the open one and is therefore what DeleteLastFeature removes,
  // although entries 3 and 4 come after it.
  ASSERT_TRUE(ResumeFeature(&Entry(2)));
  JobState& state = GetJobState();
  uint32_t changes = state.changeCount;
  // Deleting entry 2 moves 3 to 2 and 4 to 3. References to the later entries must move down with
  // them, and those to the deleted entry must be cleared: the pointer to null, the grid cursor to
  // -1. Left alone, the pointer to entry 3 would silently name the former entry 4.
  state.pickedFeature = &Entry(3);
  state.pickedFeatureIndex = 3;
  state.gotoFeature = &Entry(2);
  state.lastDoneFeature = &Entry(4);
  state.gridCursor = 2;
  // Kept as text before the deletion, since a matching address alone would not prove that the
  // picked feature is still the same one.
  const std::string picked = DescribeGeometry(Entry(3).geometry.get());
  DeleteLastFeature();
  EXPECT_EQ(GetJobDocument().entries.Count(), 4);
  EXPECT_EQ(state.pickedFeature, &Entry(2));
  EXPECT_EQ(DescribeGeometry(state.pickedFeature->geometry.get()), picked);
  EXPECT_EQ(state.pickedFeatureIndex, 2);
  EXPECT_EQ(state.gotoFeature, nullptr);
  EXPECT_EQ(state.lastDoneFeature, &Entry(3));
  EXPECT_EQ(state.gridCursor, -1);
  EXPECT_GT(state.changeCount, changes);
  EXPECT_EQ(Reloaded(), InMemory());
}

TEST_F(FeatureEngineTest, AResumedFeatureKeepsItsValuesNearTheMemoryLimit) {
  ASSERT_TRUE(NewJob("JOB1", "TUTORIAL.QVF"));
  SetFix(45.0, 7.0, 1000.0);
  StartLogging(kStreetLight);
  SetValues(2, 3.0, "Lamp post");
  ASSERT_TRUE(FinishFeature(false));
  // Charges the whole limit to the counter, so the memory counts as exhausted. The values must
  // still be read back when the feature is resumed.
  ChargeRecordMemory(kRecordMemoryLimit);
  ASSERT_TRUE(IsRecordMemoryExhausted());
  ASSERT_TRUE(ResumeFeature(&Entry(0)));
  // Refers to the list in the slot itself, so it shows the new contents after the second resume
  // further down.
  const AttributeValueList& values = GetFeatureSlot(0).values;
  ASSERT_EQ(values.Count(), 3);
  EXPECT_EQ(ValueText(values, 0), "2");
  EXPECT_EQ(ValueText(values, 1), std::to_string(3.0));
  EXPECT_EQ(ValueText(values, 2), "Lamp post");
  ASSERT_TRUE(FinishFeature(false));

  // Values that cannot be read give the definitions' defaults, never a
  // feature without values.
  Entry(0).valueOffset = 0;
  // Finishing stored a fresh offset, so it had to be cleared after that call. With offset 0
  // nothing can be read, and the three definitions supply their own defaults instead.
  ASSERT_TRUE(ResumeFeature(&Entry(0)));
  ASSERT_EQ(values.Count(), 3);
  EXPECT_EQ(ValueText(values, 0), "65535") << "no default item, as the library file holds it";
  EXPECT_EQ(ValueText(values, 1), std::to_string(1.0));
  EXPECT_EQ(ValueText(values, 2), "Unknown");
}

TEST_F(FeatureEngineTest, RepeatingStartsTheLastTypeWithItsValuesAndLogsIt) {
  ASSERT_TRUE(NewJob("JOB1", "TUTORIAL.QVF"));
  EXPECT_FALSE(CanRepeatFeature());
  SetFix(45.0, 7.0, 1000.0);
  StartLogging(kStreetLight);
  SetValues(1, 4.0, "Corner");
  // Repeating is possible while the first light is still open; it need not be finished beforehand.
  EXPECT_TRUE(CanRepeatFeature());
  SetFix(45.0, 7.001, 1001.0);
  // One call finishes the open light, starts a second entry of the same type with the same values
  // and begins logging it at the new fix.
  RepeatLastFeature();
  ASSERT_EQ(GetJobDocument().entries.Count(), 2);
  EXPECT_EQ(GetOpenFeature(), &Entry(1));
  EXPECT_EQ(Entry(1).TypeIndex(), kStreetLight);
  EXPECT_TRUE(IsFeatureLoggingActive());
  const AttributeValueList& values = GetFeatureAttributeValues(&Entry(1));
  EXPECT_EQ(ValueText(values, 0), "1");
  EXPECT_EQ(ValueText(values, 2), "Corner");
  EXPECT_NE(Entry(0).valueOffset, 0u) << "the first was finished";
  EXPECT_EQ(ValueText(GetFeatureAttributeValues(&Entry(0)), 2), "Corner") << "read back from the file";

  // The attributes of the last feature done are offered for a feature of
  // its type only.
  GetJobState().lastDoneFeature = &Entry(0);
  // Changed first, so that the copy is visible: the text goes from "Changed" back to the "Corner"
  // of entry 0.
  SetValues(0, 0.0, "Changed");
  EXPECT_TRUE(IsSelectedFeatureOfOpenType());
  CopySelectedFeatureAttributes();
  EXPECT_EQ(ValueText(GetFeatureSlot(0).values, 2), "Corner");
  ASSERT_TRUE(FinishFeature(false));
  StartLogging(kRoad);
  EXPECT_FALSE(IsSelectedFeatureOfOpenType());
}

TEST_F(FeatureEngineTest, PausingWritesTheTimingAndAnOffsetThatIsSet) {
  ASSERT_TRUE(NewJob());
  WriteSetting(setting::LogTimeInterval, int16_t(3));
  SetFix(45.0, 7.0, 1000.0);
  StartLogging(kPointType);
  auto* offset = static_cast<PointOffsetRecord*>(GetFeatureOffsetRecord());
  ASSERT_NE(offset, nullptr);
  ASSERT_EQ(offset->TypeCode(), kJobRecordPointOffset);
  offset->direction = 90.0;
  offset->horizontal = 5.0;
  // Moves the clock on by 12.5 seconds without logging a position. The timing record then holds
  // the start, 1000.0, and the duration, 12.5, not the end.
  SetFix(45.0, 7.0, 1012.5);
  CloseFeatureTiming();
  EXPECT_FALSE(IsFeatureLoggingActive());
  jobwrite::JobFileDump dump = Dump();
  ASSERT_GE(dump.records.size(), 2u);
  // The timing is the last record but one, because the offset is written after it.
  const jobwrite::DumpedRecord& timing = dump.records[dump.records.size() - 2];
  ASSERT_EQ(timing.type, 11);
  EXPECT_EQ(Int(timing, 0), kWeek);
  EXPECT_EQ(Real(timing, 1), 1000.0);
  EXPECT_EQ(Real(timing, 2), 12.5);
  EXPECT_EQ(Int(timing, 4), 0);
  EXPECT_EQ(Int(timing, 5), 3);
  EXPECT_EQ(dump.records.back().type, 15);
  EXPECT_EQ(dump.records.back().fields, (jobwrite::JobFields{90.0, 5.0, 0.0}));

  // A line without an offset writes the timing only.
  ASSERT_TRUE(FinishFeature(false));
  StartLogging(kLineType);
  EXPECT_EQ(GetFeatureOffsetRecord()->TypeCode(), kJobRecordLineOffset);
  // Closing the timing pauses the feature but leaves it open. The untouched line offset adds no
  // record, so the timing is the last one.
  CloseFeatureTiming();
  EXPECT_EQ(Dump().records.back().type, 11);
}

TEST_F(FeatureEngineTest, TheEntryArrayTakesAThousandNewFeaturesAfterOpening) {
  ASSERT_TRUE(NewJob());
  ASSERT_EQ(GetJobDocument().entries.Capacity(), 1000);
  // No fix is set, so these features have no position, yet each takes an entry. The array is full
  // after 1000 of them, and the next start raises the alarm and stops logging until the job is
  // closed.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(StartFeature(kPointType, false)) << i;
    FinishFeature(true);
  }
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kOutOfDataMemory));
  EXPECT_FALSE(StartFeature(kPointType, false)) << "the full array refuses, although memory is free";
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kOutOfDataMemory));
  EXPECT_TRUE(IsLoggingStopped());
  EXPECT_FALSE(CanRepeatFeature());
  CloseJob(true);
  EXPECT_FALSE(IsLoggingStopped());
}

// Within 64000 bytes of the reserve (data_storage_room.h) the low-memory
// alarm warns; below the reserve and the job's records logging stops.
TEST_F(FeatureEngineTest, LittleFreeStorageWarnsThenStopsLogging) {
  ASSERT_TRUE(NewJob());
  SetFix(45.0, 7.0, 1000.0);
  StartLogging(kLineType);
  // 36000 bytes above the reserve is inside the 64000 in which the engine warns but goes on
  // logging.
  storage::SetVolumeSpaceForTesting(storage::VolumeSpace{1u << 30, kDataStorageReserve + 36000});
  LogFix(45.0, 7.001, 1001.0);
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kLowDataMemory)) << "the space asked a moment ago still counts";
  // The engine remembers the last measured space for a while. Without forgetting it, the next fix
  // would still be judged by the old figure; the same holds for the drop below the reserve further
  // down.
  ForgetStorageSpace();
  LogFix(45.0, 7.0015, 1001.5);
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kLowDataMemory));
  EXPECT_FALSE(IsLoggingStopped());
  storage::SetVolumeSpaceForTesting(storage::VolumeSpace{1u << 30, kDataStorageReserve - 4000});
  ForgetStorageSpace();
  LogFix(45.0, 7.002, 1002.0);
  // Ends the pretended figure, which is global and would reach later tests. Logging stays stopped
  // even so: having room again does not restart it.
  storage::SetVolumeSpaceForTesting(std::nullopt);
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kOutOfDataMemory));
  EXPECT_TRUE(IsLoggingStopped());
  EXPECT_FALSE(IsFeatureLoggingActive()) << "its timing was closed";
  EXPECT_EQ(Dump().records.back().type, 11);
  size_t records = Dump().records.size();
  LogFix(45.0, 7.003, 1003.0);
  EXPECT_FALSE(BeginFeatureLogging());
  EXPECT_EQ(Dump().records.size(), records) << "nothing more is logged";
}

TEST_F(FeatureEngineTest, AWriteErrorAtDoneIsReportedAndStopsLogging) {
  ASSERT_TRUE(NewJob());
  SetFix(45.0, 7.0, 1000.0);
  StartLogging(kLineType);
  LogTrack(1, 20);
  Dump();
  // The store fills up: the file may not grow by the feature's records.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
  // it lets the write fail with an error that the engine can report.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // Only the soft limit is lowered, so the process can raise it again afterwards. Forty bytes of
  // room are too few for the records of finishing.
  limited.rlim_cur = Get("JOB1.QVJ").size() + 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  bool finished = FinishFeature(false);
  // The limit applies to the whole process, so it is lifted before the checks write any output,
  // and before the signal gets its old handling back.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(finished);
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kOutOfDataMemory));
  EXPECT_TRUE(IsLoggingStopped());
  EXPECT_FALSE(StartFeature(kPointType, false));
}

// A new job whose file cannot take its header (a full medium) is not made
// and leaves no file behind: a file without its whole header would show in
// the job list as a job that does not open, and keep its name from the
// next new job.
TEST_F(FeatureEngineTest, ANewJobWhoseHeaderCannotBeWrittenLeavesNoFile) {
  // With 0 bytes nothing can be written; with 100 the header breaks off part way. Neither may
  // leave a file.
  for (rlim_t room : {rlim_t{0}, rlim_t{100}}) {
    SCOPED_TRACE(room);
    bool made = true;
    {
      // The limit ends with this block, so the checks and the later NewJob() run without it.
      FileSizeLimit limit(room);
      made = NewJob();
    }
    EXPECT_FALSE(made);
    EXPECT_EQ(GetJobOpenStatus(), kJobCreateFailed);
    EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "JOB1.QVJ"));
    EXPECT_EQ(MakeNewJobName(), "JOB1") << "the name is free";
  }
  ASSERT_TRUE(NewJob()) << "made once the medium has room";
  EXPECT_TRUE(jobwrite::JobFileDump::Parse(Get("JOB1.QVJ")).complete);
}

TEST_F(FeatureEngineTest, FeaturesCannotStartWithoutAnOpenJobFileOrAKnownType) {
  EXPECT_FALSE(StartFeature(kPointType, false));
  ASSERT_TRUE(NewJob());
  EXPECT_FALSE(StartFeature(4, false));
  EXPECT_FALSE(StartFeature(-1, false));
  EXPECT_FALSE(BeginFeatureLogging());
  EXPECT_EQ(GetJobDocument().entries.Count(), 0);
  // An entry outside the document's array is refused, as is a null pointer; only the job's own
  // entries can be resumed.
  FeatureEntry stranger;
  EXPECT_FALSE(ResumeFeature(&stranger));
  EXPECT_FALSE(ResumeFeature(nullptr));
}

// A job whose second feature type was damaged to an unknown geometry kind:
// the job opens with every type and entry, the damaged type takes no
// feature (nothing is written for it), the others are logged as ever and
// everything reloads.
TEST_F(FeatureEngineTest, ATypeOfUnknownGeometryKindIsRefusedAndTheRestOfTheJobLogs) {
  jobwrite::JobFileWriter w;
  w.Header("DAMAGED", 3).JobKind(1);
  w.FeatureType("Pole", kFeaturePoint).TextDefinition("Comment");
  // The kind matches none that the engine knows. The type stands between two good ones, so
  // dropping it on loading would shift the third from index 2 to 1 and leave entry 1 pointing at
  // the wrong place.
  w.FeatureType("Hedge", 0x6e74).TextDefinition("Comment");
  w.FeatureType("Fence", kFeatureLine).TextDefinition("Comment");
  w.Entry(0, 0).Record(14, {std::string("old")}).Block().Vertex(700000, -4500000);
  w.Entry(1, 2).Block().Line(15.0, {{700000, -4500000}, {700010, -4500000}});
  Put("DAMAGED.QVJ", w.Bytes());
  ASSERT_TRUE(OpenJob("DAMAGED.QVJ"));
  ASSERT_TRUE(ReopenJobFile());
  const std::string before = InMemory();
  ASSERT_EQ(GetJobDocument().entries.Count(), 2) << before;
  EXPECT_EQ(Entry(0).TypeIndex(), 0);
  EXPECT_NE(Entry(0).geometry, nullptr);
  EXPECT_NE(Entry(0).valueOffset, 0u) << "its value is found";
  EXPECT_EQ(Entry(1).TypeIndex(), 2);
  EXPECT_NE(Entry(1).geometry, nullptr);
  ASSERT_EQ(GetJobDocument().featureTypes.Count(), 3);
  EXPECT_TRUE(GetJobDocument().featureTypes[0]->IsLoggable());
  EXPECT_FALSE(GetJobDocument().featureTypes[1]->IsLoggable());
  EXPECT_TRUE(GetJobDocument().featureTypes[2]->IsLoggable());

  SetFix(45.0, 7.0, 1000.0);
  const size_t records = Dump().records.size();
  // The refusal happens before anything is changed: no entry, no record, no open feature. It is
  // not a storage failure either, so neither the alarm nor the stop may follow, and the other
  // types can be logged straight after.
  EXPECT_FALSE(StartFeature(1, false)) << "the damaged type";
  EXPECT_EQ(GetOpenFeature(), nullptr);
  EXPECT_EQ(InMemory(), before);
  EXPECT_EQ(Dump().records.size(), records) << "nothing written for it";
  EXPECT_FALSE(IsLoggingStopped());
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kOutOfDataMemory));

  StartLogging(2);
  LogTrack(1, 3);
  EXPECT_TRUE(FinishFeature(false));
  StartLogging(0);
  EXPECT_TRUE(FinishFeature(false));
  const std::string logged = InMemory();
  EXPECT_EQ(GetJobDocument().entries.Count(), 4);
  EXPECT_EQ(Reloaded(), logged) << "the file holds what memory does";
  CloseJob(true);
  ASSERT_TRUE(OpenJob("DAMAGED.QVJ"));
  EXPECT_EQ(InMemory(), logged);
  EXPECT_EQ(GetJobDocument().featureTypes.Count(), 3) << "the damaged type keeps its place";
}

// A feature that got no position (no fix when it started) is not reported
// as finished, and that is no storage failure.
TEST_F(FeatureEngineTest, AFeatureWithoutAPositionIsNotReportedAsFinished) {
  ASSERT_TRUE(NewJob());
  StartLogging(kPointType);
  // Without a fix the entry has no geometry at all. FinishFeature returns false here as it does
  // after a write error; the alarm and the stopped flag tell the two apart.
  ASSERT_EQ(GetOpenFeature()->geometry, nullptr);
  EXPECT_FALSE(FinishFeature(false));
  EXPECT_EQ(GetOpenFeature(), nullptr) << "the slot is free all the same";
  EXPECT_FALSE(IsLoggingStopped());
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kOutOfDataMemory));
  SetFix(45.0, 7.0, 1000.0);
  StartLogging(kPointType);
  EXPECT_TRUE(FinishFeature(false));
}

TEST_F(FeatureEngineTest, PdopAndSatellitesNeedAReceiverFix) {
  std::string satellites, pdop;
  EXPECT_FALSE(FormatPdopAndSatellites(satellites, pdop));
  EXPECT_EQ(satellites, "--");
  EXPECT_EQ(pdop, "--");
  SetFix(45.0, 7.0, 1000.0);
  EXPECT_FALSE(FormatPdopAndSatellites(satellites, pdop)) << "no receiver fix flag";
  // A fix alone is not enough: this status bit must be set as well before the figures replace the
  // dashes.
  StatusFlags().fetch_or(0x0004);
  EXPECT_TRUE(FormatPdopAndSatellites(satellites, pdop));
  EXPECT_EQ(satellites, "9");
  EXPECT_EQ(pdop, "1.5");
}

}  // namespace
}  // namespace ostrel::testing
