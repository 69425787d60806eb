// Jobs created from a library, opened, reopened for appending and closed;
// the names of new jobs and raw data files; the job chosen with its detail
// map for the next start.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/device/alarms.h"
#include "app/startup/first_screen.h"
#include "gis/job/feature_visibility.h"
#include "mapdb/containers/map_file_lists.h"
#include "tests/gis/job_engine_fixture.h"

namespace ostrel::testing {
namespace {

using JobLifecycleTest = JobEngineTest;

TEST_F(JobLifecycleTest, CreateWritesTheLibraryBehindAJobKindAndKeepsTheFileOpen) {
  // A track mode other than 0 is set first, so that switching it off for logging and restoring it
  // on close can both be seen.
  WriteSetting(setting::TrackMode, int32_t(3));
  // The alarm is raised beforehand to show that creating a job clears it.
  SetOutOfMemoryAlarm(true);
  ASSERT_TRUE(NewJob("FIELDWORK1", "TUTORIAL.QVF", true));
  EXPECT_TRUE(IsJobOpen());
  EXPECT_TRUE(IsJobFileOpen());
  EXPECT_EQ(GetJobOpenStatus(), 0);
  // The file name keeps the first 8 characters of the 10-character job name, while the header
  // inside the file holds the full name, checked below.
  EXPECT_EQ(GetJobFileName(), "FIELDWOR.QVJ");
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kOutOfDataMemory));

  // The job is still open here, so the library's records must already be in the file and not wait
  // for the close.
  jobwrite::JobFileDump dump = Dump();
  ASSERT_TRUE(dump.headerOk);
  EXPECT_TRUE(dump.complete);
  EXPECT_EQ(dump.name, "FIELDWORK1");
  EXPECT_EQ(dump.featureTypes, 4);
  EXPECT_EQ(Types(dump), (std::vector<uint8_t>{25, 1, 2, 4, 5, 1, 5, 2, 4, 1, 5, 2, 5, 23, 4}));
  EXPECT_EQ(Int(dump.records[0], 0), 2) << "a post-processing job";
  EXPECT_TRUE(IsFeatureTypeVisible(0));
  SetFeatureTypeVisible(1, 0);
  EXPECT_FALSE(IsFeatureTypeVisible(1));
  // The library has 4 feature types, numbered 0 to 3, so 4 is the first number outside the table.
  EXPECT_TRUE(IsFeatureTypeVisible(4)) << "beyond the types counts as visible";

  // Closing restores the track mode that logging switched off.
  ASSERT_TRUE(StartFeature(kPointType, false));
  SetFix(45.0, 7.0, 1000.0);
  ASSERT_TRUE(BeginFeatureLogging());
  EXPECT_EQ(ReadSetting(setting::TrackMode), 0);
  CloseJob(true);
  EXPECT_FALSE(IsJobOpen());
  EXPECT_FALSE(IsJobFileOpen());
  EXPECT_EQ(GetJobFileName(), "");
  EXPECT_EQ(ReadSetting(setting::TrackMode), 3);
  // Type 1 was hidden above. With the table gone it counts as visible again, so a hidden type does
  // not carry over into the next job.
  EXPECT_TRUE(IsFeatureTypeVisible(1)) << "the visibility is freed";
}

// Status 0 goes with an empty library name, 1 with a library that is not found and 2 with a job
// file that cannot be created. None of these failures may leave a job open.
TEST_F(JobLifecycleTest, CreateFailuresGiveTheirStatus) {
  EXPECT_FALSE(NewJob("JOB1", ""));
  EXPECT_EQ(GetJobOpenStatus(), 0);
  EXPECT_FALSE(NewJob("JOB1", "MISSING.QVF"));
  EXPECT_EQ(GetJobOpenStatus(), 1);
  EXPECT_FALSE(NewJob("", "GENERIC.QVF"));
  EXPECT_FALSE(IsJobOpen());
  // The job file's name is taken by a folder: it cannot be created.
  std::filesystem::create_directories(root_.Internal() / "BLOCKED.QVJ");
  EXPECT_FALSE(NewJob("BLOCKED", "GENERIC.QVF"));
  EXPECT_EQ(GetJobOpenStatus(), 2);
  EXPECT_FALSE(IsJobOpen());
  EXPECT_FALSE(IsJobFileOpen());
}

TEST_F(JobLifecycleTest, CloseWithoutAJobDoesNothing) {
  WriteSetting(setting::TrackMode, int32_t(2));
  CloseJob(true);
  CloseJob(false);
  EXPECT_FALSE(IsJobOpen());
  // With no job there is no remembered track mode to restore, so the close must leave the setting
  // alone.
  EXPECT_EQ(ReadSetting(setting::TrackMode), 2);
}

TEST_F(JobLifecycleTest, OpenLoadsTheJobAndItsWaypointsAndReopenAppendsBehindTheLastGoodRecord) {
  ASSERT_TRUE(NewJob("SURVEY"));
  ASSERT_TRUE(StartFeature(kPointType, false));
  SetFix(45.0, 7.0, 1000.0);
  ASSERT_TRUE(BeginFeatureLogging());
  ASSERT_TRUE(FinishFeature(false));
  CloseJob(true);
  // A crash cut the last record short.
  std::string file = Get("SURVEY.QVJ");
  const size_t good = file.size();
  // Six bytes follow the last complete record. Loading must ignore them, and the reopen must cut
  // the file back to the length noted in good.
  Put("SURVEY.QVJ", file + std::string("\x0A\x00\x00\x00\x01\x02", 6));
  Put("SURVEY.QVW", "$PZTLWPL,4807.038,N,01131.000,E,0000545,M,HOME,,a\r\nnot a sentence\r\n");

  ASSERT_TRUE(OpenJob("SURVEY.QVJ"));
  EXPECT_EQ(GetJobName(), "SURVEY");
  EXPECT_FALSE(IsJobFileOpen()) << "logging reopens the file";
  // The feature is listed with the file offset of its type 14 record, taken from the undamaged
  // copy of the file.
  EXPECT_EQ(InMemory(), "0P(700000,-4500000)@" + std::to_string(OfType(jobwrite::JobFileDump::Parse(file), 14).at(0).offset));
  int home = -1;
  // The name is looked up padded with spaces to 8 characters. The line that is no sentence is
  // skipped and does not stop the load.
  EXPECT_EQ(WaypointStore::FindByName("HOME    ", home), 1);

  ASSERT_TRUE(ReopenJobFile());
  // The first reopen has already appended a record, so cutting again would destroy it; a second
  // call must simply succeed.
  EXPECT_TRUE(ReopenJobFile()) << "open already: nothing is cut again";
  jobwrite::JobFileDump dump = Dump();
  EXPECT_TRUE(dump.complete);
  EXPECT_EQ(dump.records.back().type, 25);
  // The new record of type 25 starts exactly where the damaged tail began.
  EXPECT_EQ(dump.records.back().offset, good);
  // The cut bytes are moved to a file of their own and not thrown away.
  EXPECT_EQ(Get("SURVEY.CUT"), std::string("\x0A\x00\x00\x00\x01\x02", 6));
}

TEST_F(JobLifecycleTest, AJobThatCannotBeLoadedLeavesNoJobOpen) {
  Put("BAD.QVJ", "not a job file at all........");
  EXPECT_FALSE(OpenJob("BAD.QVJ"));
  EXPECT_EQ(GetJobOpenStatus(), 1);
  EXPECT_FALSE(IsJobOpen());
  // Reopening needs a loaded job, and the failed open has left none.
  EXPECT_FALSE(ReopenJobFile());
  EXPECT_FALSE(OpenJob("MISSING.QVJ"));
  EXPECT_FALSE(OpenJob(""));
}

// Coordinates are longitude and negated latitude times 100000: 45.0001, 7.0001 becomes
// (700010,-4500010). The area begins at the fix current at that moment, (700010,-4500000), and
// takes the next two. The line around it takes these as well and ends with four points. Closing
// repeats the area's first point as its last.
TEST_F(JobLifecycleTest, ShutdownWithFeaturesBeingLoggedLeavesThemFinishedInTheFile) {
  ASSERT_TRUE(NewJob());
  ASSERT_TRUE(StartFeature(kLineType, false));
  SetFix(45.0, 7.0, 1000.0);
  ASSERT_TRUE(BeginFeatureLogging());
  LogFix(45.0, 7.0001, 1001.0);
  ASSERT_TRUE(CanStartNestedFeature());
  ASSERT_TRUE(StartFeature(kAreaType, true));
  ASSERT_TRUE(BeginFeatureLogging());
  LogFix(45.0001, 7.0001, 1002.0);
  LogFix(45.0001, 7.0, 1003.0);
  CloseJob(true);  // as the shutdown sequence does
  JobDocument reloaded;
  ASSERT_TRUE(reloaded.LoadFile("JOB1.QVJ"));
  ASSERT_EQ(reloaded.entries.Count(), 2);
  EXPECT_EQ(DescribeGeometry(reloaded.entries[0].geometry.get()),
            "L(700000,-4500000;700010,-4500000;700010,-4500010;700000,-4500010;)");
  EXPECT_EQ(DescribeGeometry(reloaded.entries[1].geometry.get()),
            "A(700010,-4500000;700010,-4500010;700000,-4500010;700010,-4500000;)")
      << "the area is closed";
  EXPECT_NE(reloaded.entries[0].valueOffset, 0u);
  EXPECT_NE(reloaded.entries[1].valueOffset, 0u);
}

TEST_F(JobLifecycleTest, NewJobNamesTakeTheFirstFreeNumber) {
  EXPECT_EQ(MakeNewJobName(), "JOB1");
  Put("JOB1.QVJ", "x");
  Put("JOB2.QVJ", "x");
  EXPECT_EQ(MakeNewJobName(), "JOB3");
}

TEST_F(JobLifecycleTest, RawFileNamesTakeTheFirstFreeExtension) {
  ASSERT_TRUE(NewJob("RAWJOB"));
  std::string name = "stale";
  ASSERT_TRUE(MakeRawFileName(name));
  EXPECT_EQ(name, "RAWJOB.R00");
  // Takes 99 of the 100 extensions and leaves .R57 free, so the search has to go past a long run
  // of used names.
  for (int n = 0; n < 100; ++n) {
    char extension[8];
    std::snprintf(extension, sizeof extension, ".R%02d", n);
    if (n != 57) Put("RAWJOB" + std::string(extension), "x");
  }
  ASSERT_TRUE(MakeRawFileName(name));
  EXPECT_EQ(name, "RAWJOB.R57");
  Put("RAWJOB.R57", "x");
  // With .R00 to .R99 all taken the call fails and empties the name, so no old name is left to be
  // used by mistake.
  EXPECT_FALSE(MakeRawFileName(name));
  EXPECT_EQ(name, "");
  EnterReferenceStationMode();
  EXPECT_TRUE(IsReferenceStationMode());
  EXPECT_TRUE(IsRawRecordingActive());
  name = "stale";
  // In reference station mode the call succeeds with an empty name, even though no extension is
  // free. A true result therefore does not mean that there is a name.
  EXPECT_TRUE(MakeRawFileName(name));
  EXPECT_EQ(name, "");
}

TEST_F(JobLifecycleTest, AJobWithADetailMapOfItsNameIsChosenForTheNextStart) {
  Put("OTHER.IMI", "map");
  Put("Park7map.imi", "map");
  ScanDetailMapFiles();
  EXPECT_FALSE(SelectJobMapAndPendingJob("NOMAP.QVJ"));
  EXPECT_EQ(ReadSettingText(setting::PendingJobFile), "");
  // PARK7 matches Park7map.imi: case is ignored and the map's name may go on behind the job's. The
  // setting keeps the file's own spelling.
  ASSERT_TRUE(SelectJobMapAndPendingJob("PARK7.QVJ"));
  EXPECT_EQ(ReadSetting(setting::DetailMapChoice), 0);
  EXPECT_EQ(ReadSettingText(setting::DetailMapFile), "Park7map.imi");
  EXPECT_EQ(ReadSettingText(setting::PendingJobFile), "PARK7.QVJ");
}

TEST_F(JobLifecycleTest, TheFirstScreenOpensThePendingJobAndClearsIt) {
  ASSERT_TRUE(NewJob("PENDING"));
  CloseJob(true);
  WriteSettingText(setting::PendingJobFile, "PENDING.QVJ");
  // The pending name is cleared whether or not the job opens, so a job that is gone is not tried
  // again at the next start.
  ShowFirstScreen(nullptr, 0);
  EXPECT_TRUE(IsJobOpen());
  EXPECT_EQ(GetJobName(), "PENDING");
  EXPECT_EQ(ReadSettingText(setting::PendingJobFile), "");

  // A pending job that is gone opens nothing and is cleared as well.
  CloseJob(true);
  WriteSettingText(setting::PendingJobFile, "GONE.QVJ");
  ShowFirstScreen(nullptr, 0);
  EXPECT_FALSE(IsJobOpen());
  EXPECT_EQ(ReadSettingText(setting::PendingJobFile), "");
}

}  // namespace
}  // namespace ostrel::testing
