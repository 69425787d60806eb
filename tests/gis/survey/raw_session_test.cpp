// Raw-data recording sessions: file names of reference-station sessions and
// of post-processing jobs, what each epoch records, ephemerides and their
// re-recording, site comments, SBAS data and receiver blocks, and the
// failures (no file, names taken, creation and write errors).
#include <gtest/gtest.h>

#include <cstring>

#include "frame/device/alarms.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/warm_start.h"
#include "frame/storage/storage_files.h"
#include "frame/device/data_storage_root.h"
#include "gis/job/data_storage_room.h"
#include "gis/raw/raw_file_names.h"
#include "gis/survey/control_points.h"
#include "gis/survey/survey_settings.h"
#include "frame/base/gps_time.h"
#include "platform/storage/small_volume.h"
#include "tests/gis/raw_session_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/maths_constants.h"
#include "tests/support/tool_filter.h"

namespace ostrel::testing {
namespace {

// Four satellites are the fewest an epoch may have and still be recorded, so this set yields one
// epoch per new time.
const std::vector<int> kFour = {3, 6, 9, 17};
const std::vector<int> kTwelve = {1, 3, 6, 9, 11, 14, 17, 19, 22, 24, 28, 31};

// The name a session with these letters gets for site AB on day 38 of 2024, the date the fixture's
// clock stands at when a test begins.
std::string SessionName(const char* letters) {
  RawSessionCounters session{2024, 38, letters};
  return RawSessionFileName("AB", session);
}

TEST(RawFileNamesTest, SitePartKeepsFourNameCharacters) {
  struct Case {
    const char* site;
    const char* part;
  };
  // The first four bytes are kept, each one other than a letter, digit or underscore becomes an
  // underscore, and short names are padded on the left. "C:\" turns into "C__" and then "_C__";
  // the two UTF-8 bytes of an accented letter give two underscores.
  const Case cases[] = {{"AB", "__AB"}, {"ABCDEF", "ABCD"}, {"", "____"},      {"a_9", "_a_9"},
                        {"../x", "___x"}, {"C:\\", "_C__"},  {"A B*", "A_B_"}, {"\xC3\xA9t", "___t"}};
  for (const Case& c : cases) EXPECT_EQ(RawFileSitePart(c.site), c.part) << c.site;
}

TEST(RawFileNamesTest, SessionLettersRunFromAToZZ) {
  struct Case {
    RawSessionCounters stored;
    int year, day;
    const char* next;  // nullptr: none
  };
  // The first letter runs fastest: A to Z, then AA, BA up to ZA, then AB, and so on to ZZ, after
  // which the day has no name left. A stored session of another date, or with letters in another
  // form, starts again at A.
  const Case cases[] = {
      {{0, 0, ""}, 2024, 31, "A"},        {{2024, 31, "A"}, 2024, 31, "B"},   {{2024, 31, "Z"}, 2024, 31, "AA"},
      {{2024, 31, "AA"}, 2024, 31, "BA"}, {{2024, 31, "ZA"}, 2024, 31, "AB"}, {{2024, 31, "ZY"}, 2024, 31, "AZ"},
      {{2024, 31, "ZZ"}, 2024, 31, nullptr},
      {{2024, 30, "K"}, 2024, 31, "A"},   // a new day
      {{2023, 31, "K"}, 2024, 31, "A"},   // a new year
      {{2024, 31, "a"}, 2024, 31, "A"},   // letters the recorder never stores
      {{2024, 31, "A7"}, 2024, 31, "A"},  {{2024, 31, "ABC"}, 2024, 31, "A"},
  };
  for (const Case& c : cases) {
    RawSessionCounters next;
    const bool made = NextRawSession(c.stored, c.year, c.day, next);
    EXPECT_EQ(made, c.next != nullptr) << c.stored.letters;
    if (c.next) {
      EXPECT_EQ(next.letters, c.next) << c.stored.letters;
    }
  }
  RawSessionCounters counters;
  int sessions = 0;
  // Carrying the whole of `next` over keeps the date with the letters; with the date lost, each
  // call would see a new day and return A for ever. The loop ends after ZZ, at 26 + 26 x 26 = 702
  // sessions.
  for (RawSessionCounters next; NextRawSession(counters, 2024, 31, next); counters = next) {
    if (++sessions == 27) {
      EXPECT_EQ(next.letters, "AA") << "the 27th session takes a second letter";
    }
  }
  EXPECT_EQ(sessions, kRawSessionNamesPerDay);
}

TEST(RawFileNamesTest, SecondLetterStandsForTheYearsTensDigit) {
  // The name is R, four site characters, the session letter, two characters for the year, and the
  // day of the year as three digits. With two letters the second replaces the tens digit, so 24
  // becomes A4 for session AA.
  EXPECT_EQ(SessionName("A"), "R__ABA24.038");
  EXPECT_EQ(SessionName("AA"), "R__ABAA4.038");
  EXPECT_EQ(SessionName("QZ"), "R__ABQZ4.038");
  EXPECT_EQ(RawSessionFileName("1234", {1999, 365, "C"}), "R1234C99.365");
  EXPECT_EQ(RawSessionFileName("1234", {2000, 1, "C"}), "R1234C00.001");
}

// Days from 1970-01-01 of a civil date.
int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end. For 1980-01-06 this gives year 1979, day 311 of that year, and 3657
  // days as the result.
  y -= m <= 2;
  // An era is 400 years or 146097 days. The correction for negative years makes the division round
  // down instead of towards zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

TEST(RawFileNamesTest, DatesAgreeWithPythonsDatetime) {
  // GPS times at the ends of years (leap years among them) and leap days.
  struct Date {
    int year, month, day;
    int64_t second;  // of the day; -1 the last second of the day before
  };
  const Date dates[] = {{1999, 1, 1, -1}, {1999, 1, 1, 0},     {2000, 1, 1, -1},    {2000, 1, 1, 0},
                        {2000, 2, 29, 43200}, {2000, 12, 31, 86399}, {2001, 1, 1, 0}, {2023, 12, 31, 86399},
                        {2024, 2, 29, 0},  {2024, 3, 1, -1},   {2024, 12, 31, 43200}, {2025, 1, 1, 0}};
  std::vector<std::string> lines;
  std::vector<std::string> ours;
  const int64_t gpsEpoch = DaysFromCivil(1980, 1, 6);
  for (const Date& d : dates) {
    // Both sides count plain 86400-second days from the GPS epoch, without leap seconds. A second
    // of -1 steps back over midnight: 2000-01-01 then becomes the last second of day 365 of 1999.
    const int64_t t = (DaysFromCivil(d.year, d.month, d.day) - gpsEpoch) * 86400 + d.second;
    // Whole weeks since the epoch, not reduced modulo 1024; the latest date here is in week 2347,
    // well inside int16_t.
    const int16_t week = int16_t(t / kSecondsPerWeek);
    const double seconds = double(t % kSecondsPerWeek);
    lines.push_back(std::to_string(week) + " " + std::to_string(int64_t(seconds)));
    int y = 0, doy = 0, h = 0, m = 0;
    double s = 0;
    GpsTimeToDayOfYear(week, seconds, y, doy, h, m, s);
    ours.push_back(RawSessionFileName("AB", {y, doy, "A"}));
  }
  // The script is passed inside double quotes on the command line, so it may contain single quotes
  // only.
  const std::string script =
      "import sys, datetime\n"
      "for line in sys.stdin:\n"
      "    w, s = line.split()\n"
      "    t = datetime.datetime(1980, 1, 6) + datetime.timedelta(weeks=int(w), seconds=int(s))\n"
      "    print('R__ABA%02d.%03d' % (t.year % 100, t.timetuple().tm_yday))\n";
  const std::vector<std::string> python = RunFilter(std::string(OSTREL_PYTHON) + " -c \"" + script + "\"", lines);
  // Must stop the test on a mismatch: if the interpreter did not run, the loop below would index
  // past the end of its output.
  ASSERT_EQ(python.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(ours[i], python[i]) << lines[i];
}

TEST_F(RawSessionTest, ReferenceStationFilesAreNamedFromSiteDateAndSession) {
  EnterReferenceStationMode();
  // The first epoch in reference-station mode opens the file by itself, without a call to
  // StartRawRecording.
  Step(302400, kFour);
  EXPECT_EQ(RawFiles(), std::vector<std::string>{SessionName("A")});
  EXPECT_TRUE(StopRawRecording());
  ASSERT_TRUE(StartRawRecording());
  EXPECT_TRUE(StartRawRecording()) << "open already";
  Step(302401, kFour);
  StopRawRecording();
  // The letters of the last session are read back from the settings, so planting Z makes the next
  // one AA.
  WriteSettingText(setting::RawFileSession, "Z");
  ASSERT_TRUE(StartRawRecording());
  Step(302402, kFour);
  StopRawRecording();
  // One day later the letters start again at A under day 39. The file list is sorted by name,
  // which puts this file second although it was made last.
  SetGpsClock(kSessionSeconds + 86400.0, kWeek);
  ASSERT_TRUE(StartRawRecording());
  Step(302403, kFour);
  StopRawRecording();
  EXPECT_EQ(RawFiles(), (std::vector<std::string>{"R__ABA24.038", "R__ABA24.039", "R__ABAA4.038", "R__ABB24.038"}));
  EXPECT_EQ(ReadSettingText(setting::RawFileSession), "A");
  EXPECT_EQ(ReadSetting(setting::RawFileDay), 39);
}

TEST_F(RawSessionTest, TakenNamesArePassedOverAndNeverOverwritten) {
  SetReferenceStationFlag(true);
  Put("R__ABA24.038", "recorded before");
  // A directory also counts as a taken name, so the search goes on from B to C.
  std::filesystem::create_directory(root_.Internal() / "R__ABB24.038");
  ASSERT_TRUE(StartRawRecording());
  Step(302400, kFour);
  StopRawRecording();
  EXPECT_EQ(Get("R__ABA24.038"), "recorded before");
  EXPECT_TRUE(Exists("R__ABC24.038"));
}

TEST_F(RawSessionTest, ADayWithEveryNameTakenEndsAfter702Tries) {
  SetReferenceStationFlag(true);
  RawSessionCounters counters;
  // Starts from empty counters and fills each of the day's 702 names, so the recorder's own search
  // finds nothing free.
  for (RawSessionCounters next; NextRawSession(counters, 2024, 38, next); counters = next) {
    Put(RawSessionFileName("AB", next), "");
  }
  // Set beforehand so that the failed start can be seen to clear it.
  SetRawRecordingActive(true);
  EXPECT_FALSE(StartRawRecording());
  EXPECT_FALSE(IsRawDataFileOpen());
  EXPECT_FALSE(IsRawRecordingActive()) << "not retried with every fix";
  EXPECT_FALSE(IsReferenceStationMode());
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kOutOfDataMemory));
}

TEST_F(RawSessionTest, JobFilesTakeTheNextOfR00ToR99) {
  ASSERT_TRUE(NewJob("SURVEY", "GENERIC.QVF", true));
  EXPECT_TRUE(IsRawDataFileOpen()) << "a post-processing job records";
  Step(302400, kFour);
  StopRawRecording();
  ASSERT_TRUE(StartRawRecording());
  Step(302401, kFour);
  StopRawRecording();
  EXPECT_EQ(RawFiles(), (std::vector<std::string>{"SURVEY.R00", "SURVEY.R01"}));
  // Takes the remaining 98 names with empty files; the number is padded to two digits, as in R02.
  for (int n = 2; n < 100; ++n) Put("SURVEY.R" + std::string(n < 10 ? "0" : "") + std::to_string(n), "");
  SetRawRecordingActive(true);
  EXPECT_FALSE(StartRawRecording());
  EXPECT_FALSE(IsRawRecordingActive());
  // A job that runs out of names ends recording quietly, unlike a reference-station session, which
  // raises the alarm in the same situation.
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kOutOfDataMemory)) << "no file, no alarm";
}

// A recording stopped before its first epoch wrote nothing, not even its
// header: it leaves no file (a reader would take an empty one for a damaged
// file), and the next recording takes its name. A recording that wrote its
// header keeps its file whole.
TEST_F(RawSessionTest, ARecordingStoppedBeforeItsFirstEpochLeavesNoFile) {
  // Leaves an ephemeris waiting, so the test also shows that stopping does not write one into a
  // file without a header.
  PutEphemeris(3, 9);
  ASSERT_TRUE(NewJob("EMPTY", "GENERIC.QVF", true));
  ASSERT_TRUE(IsRawDataFileOpen());
  EXPECT_TRUE(StopRawRecording());
  EXPECT_EQ(RawFiles(), std::vector<std::string>{}) << "the job's recording stopped before its first epoch";
  ASSERT_TRUE(StartRawRecording());
  Step(302400, kFour);
  EXPECT_TRUE(StopRawRecording());
  EXPECT_EQ(RawFiles(), std::vector<std::string>{"EMPTY.R00"}) << "the next recording took the free name";
  const RawFileDump dump = DumpFile("EMPTY.R00");
  EXPECT_TRUE(dump.complete && !dump.damaged) << dump.error;
  CloseJob(true);

  EnterReferenceStationMode();
  ASSERT_TRUE(StartRawRecording());
  EXPECT_TRUE(StopRawRecording());
  EXPECT_EQ(RawFiles(), std::vector<std::string>{"EMPTY.R00"}) << "nor a reference-station session";
  SetReferenceStationFlag(false);
}

TEST_F(RawSessionTest, AFailedCreationEndsRecordingAndReferenceStationMode) {
  // With the root directory gone the names are free but the file cannot be created, which is a
  // different failure from running out of names.
  std::filesystem::remove_all(root_.Internal());
  EnterReferenceStationMode();
  EXPECT_FALSE(StartRawRecording());
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kOutOfDataMemory));
  EXPECT_FALSE(IsRawRecordingActive());
  EXPECT_FALSE(IsReferenceStationMode());
  ResetAlarms();
  // Recording was switched off by the failure. If it were still on, this step would try to create
  // the file again and raise the alarm once more.
  RecordingStep();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kOutOfDataMemory)) << "the next fix tries nothing";
  // Puts back the directory removed above for the fixture, which still owns the root.
  std::filesystem::create_directory(root_.Internal());
}

TEST_F(RawSessionTest, WithNoFileEveryRecordAndWriteReturnsFalse) {
  FeedEpoch(302400, kFour);
  PutEphemeris(3, 10);
  // The receiver data is shared, so it is locked while the record functions are called directly
  // and not through RecordingStep.
  CriticalSectionGuard lock(ReceiverDataLock());
  GetReceiverEpochRecord().epoch.newData = 1;
  const uint8_t bytes[128] = {};
  EXPECT_FALSE(RecordObservationEpoch());
  // An epoch that was not written must keep its new-data mark.
  EXPECT_EQ(GetReceiverEpochRecord().epoch.newData, 1) << "the epoch is left as it was";
  EXPECT_FALSE(RecordEphemeris(3));
  EXPECT_FALSE(RecordSbasData(68, bytes, 128, kWeek));
  EXPECT_FALSE(RecordReceiverBlock("IREC", bytes, 76, kWeek));
  EXPECT_FALSE(WriteRawHeader(kWeek));
  EXPECT_FALSE(WriteSiteRecord(1.0));
  FlushRawDataFile();
  EXPECT_TRUE(RawFiles().empty());
}

TEST_F(RawSessionTest, EpochsOfFourToFourteenSatellitesAreRecorded) {
  // The counter is not reset between tests, so the difference is compared and not the value.
  const uint32_t before = GetRawEpochCount();
  EnterReferenceStationMode();
  Step(302400, {3, 6, 9});
  // Fills all 14 places and then raises the count alone to 15, one above the limit, so that the
  // recorder has to refuse the epoch by its count.
  FeedEpoch(302401, std::vector<int>(14, 5));
  {
    CriticalSectionGuard lock(ReceiverDataLock());
    GetReceiverEpochRecord().epoch.count = 15;
  }
  RecordingStep();
  Step(302402, kFour);
  Step(302402, kFour);  // the same time again
  Step(302403, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
  EXPECT_EQ(GetRawEpochCount() - before, 2u);
  StopRawRecording();
  RawFileDump dump = DumpFile(SessionName("A"));
  ASSERT_TRUE(dump.complete) << dump.error;
  // Of the five epochs offered, those with 3 and 15 satellites and the repeated time are dropped.
  // The header and the epochs at 302402 and 302403 are left.
  ASSERT_EQ(dump.records.size(), 3u);
  EXPECT_EQ(dump.records[0].kind, RawRecordKind::kHeader) << "the header comes with the first epoch";
  EXPECT_EQ(dump.records[0].header.week, uint32_t(kWeek));
  EXPECT_EQ(dump.records[0].header.version, "1.44");
  EXPECT_EQ(dump.records[0].header.site, "AB");
  EXPECT_EQ(dump.records[1].epoch.count, 4);
  EXPECT_EQ(dump.records[1].epoch.milliseconds, 302402000u);
  EXPECT_EQ(dump.records[2].epoch.count, 14);
}

TEST_F(RawSessionTest, AnEphemerisIsRecordedOnceAndAgainWhenChangedOrAfter900Seconds) {
  PutEphemeris(6, 77);
  EnterReferenceStationMode();
  Step(1000, kFour);  // all ephemerides: 6 is the one held
  Step(1500, kFour);
  // The age must exceed 900 s: 1900 - 1000 is exactly 900 and records nothing, 1901 records. The
  // new issue one second later is written at once, without regard to age.
  Step(1900, kFour);  // 900 s: not yet
  Step(1901, kFour);  // more than 900 s
  PutEphemeris(6, 78);
  Step(1902, kFour);  // a new issue
  Step(1903, kFour);
  StopRawRecording();
  RawFileDump dump = DumpFile(SessionName("A"));
  ASSERT_TRUE(dump.complete) << dump.error;
  EXPECT_EQ(EfilSatellites(dump), (std::vector<int>{6, 6, 6}));
  const std::vector<const DumpedRawRecord*> efil = dump.All(RawRecordKind::kEfil);
  EXPECT_EQ(efil[0]->efil.ephemeris.ephemerisIssue, 77);
  EXPECT_EQ(efil[2]->efil.ephemeris.ephemerisIssue, 78);
  EXPECT_EQ(efil[2]->efil.ephemeris.rootA, 5153.7);
  EXPECT_EQ(efil[2]->efil.ephemeris.week, kWeek);
  // Each follows the epoch that made it due.
  EXPECT_EQ(dump.records[2].kind, RawRecordKind::kEfil);
}

TEST_F(RawSessionTest, NextPendingEphemerisSearchesOnFromItsCursor) {
  SetReferenceStationFlag(true);
  ASSERT_TRUE(StartRawRecording());
  ClearAllEphemeridesRequest();
  // Satellites 1 to 32 except 5, split so that no epoch has more than 14. The last one repeats
  // satellite 1 to reach the minimum of four.
  const std::vector<std::vector<int>> epochs = {
      {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29},
      {30, 31, 32, 1}};
  int32_t t = 5000;
  for (const std::vector<int>& epoch : epochs) {
    FeedEpoch(t++, epoch);
    CriticalSectionGuard lock(ReceiverDataLock());
    // Marks the epoch as new by hand, because RecordObservationEpoch is called here without the
    // recording step.
    GetReceiverEpochRecord().epoch.newData = 1;
    RecordObservationEpoch();
    // The store holds 28 satellites: each is recorded right after it came.
    for (int prn : epoch) {
      PutEphemeris(prn, 20);
      RecordEphemeris(prn);
    }
  }
  // Only 5 has no recorded ephemeris. The search returns it, then -1 at the end of the round, and
  // the call after that begins a new round and finds it again.
  EXPECT_EQ(NextPendingEphemeris(), 5);
  EXPECT_EQ(NextPendingEphemeris(), -1);
  EXPECT_EQ(NextPendingEphemeris(), 5);
  EXPECT_FALSE(RecordEphemeris(5)) << "5 is in no recent epoch";
}

TEST_F(RawSessionTest, SbasMeasurementsAreRecordedButNeverTakenForEphemerides) {
  PutEphemeris(8, 30);
  PutEphemeris(3, 30);
  EnterReferenceStationMode();
  // Satellite 8 is flagged as SBAS although the store holds a GPS ephemeris under the same number.
  // Satellites 6 and 9 have no ephemeris, so 3 is the only one that can be written.
  FeedEpoch(302400, {{3}, {6}, {9}, {8, true}});
  RecordingStep();
  StopRawRecording();
  RawFileDump dump = DumpFile(SessionName("A"));
  ASSERT_TRUE(dump.complete) << dump.error;
  ASSERT_EQ(dump.Count(RawRecordKind::kEpoch), 1u);
  EXPECT_EQ(dump.All(RawRecordKind::kEpoch)[0]->epoch.satellites[3].prn, 8);
  EXPECT_EQ(EfilSatellites(dump), std::vector<int>{3}) << "8 is an SBAS satellite here";
}

TEST_F(RawSessionTest, PackEphemerisGivesBackTheReceiversEphemeris) {
  // The arguments of Put are offset, value and width. Most values are distinct, so a field packed
  // at the wrong offset shows up in the comparison below.
  rf::WireData w(rf::kSnvDataBytes);
  w.Put(0, 2301, 2);
  w.Put(2, 302388, 4);
  w.PutF32(6, -1.1641532e-8f);
  w.Put(14, 309600, 4);
  w.PutF32(18, 0.0f);
  w.PutF32(22, -3.4106051e-12f);
  w.PutF32(26, 2.2584572e-4f);
  w.Put(32, 61, 2);
  w.PutF32(34, 4.4430328e-9f);
  w.PutF64(38, 0.6391346);
  w.PutF64(46, 0.0124593);
  w.PutF64(54, 5153.6553);
  w.Put(62, 309600, 4);
  const float harmonics[6] = {-5.9604645e-8f, 231.25f, 1.1920929e-7f, 17.875f, 8.9406967e-7f, 7.3518604e-6f};
  for (size_t i = 0; i < 6; ++i) w.PutF32(66 + 4 * i, harmonics[i]);
  w.PutF64(90, -0.8143512);
  w.PutF64(98, 0.2853561);   // omega, semicircles
  w.PutF64(106, 0.3059815);
  w.PutF32(114, -2.5775481e-9f);
  w.PutF32(118, 1.2414153e-10f);
  w.Put(125, 3, 1);
  // The wire counts satellites from zero, so 11 stands for satellite 12.
  w.Put(128, 11, 1);  // satellite 12
  const std::string frame = rf::Snv(w);
  DecodeEphemeris(ReceiverFrame{frame.data(), frame.size()});
  SetReferenceStationFlag(true);
  ASSERT_TRUE(StartRawRecording());
  FeedEpoch(302400, {12, 3, 6, 9});
  {
    CriticalSectionGuard lock(ReceiverDataLock());
    GetReceiverEpochRecord().epoch.newData = 1;
    ASSERT_TRUE(RecordObservationEpoch());
  }
  EphemerisBlock block;
  int16_t week = 0;
  ASSERT_TRUE(PackEphemeris(12, block, week));
  EXPECT_EQ(week, kWeek);
  const auto* b = reinterpret_cast<const uint8_t*>(&block);
  const auto* wire = reinterpret_cast<const uint8_t*>(w.bytes().data());
  // Every field the store keeps, little-endian where the wire is big-endian.
  struct Field {
    size_t offset, width;
  };
  // The offsets are the same in the block as on the wire; only the byte order within a field is
  // reversed. Omega at 98 is left out and compared as a number, with a tolerance for rounding.
  const Field kept[] = {{0, 2},  {2, 4},  {6, 4},  {14, 4}, {18, 4}, {22, 4}, {26, 4}, {30, 4}, {34, 4},
                        {38, 8}, {46, 8}, {54, 8}, {62, 4}, {66, 4}, {70, 4}, {74, 4}, {78, 4}, {82, 4},
                        {86, 4}, {90, 8}, {106, 8}, {114, 4}, {118, 4}, {124, 2}};
  for (const Field& f : kept) {
    for (size_t i = 0; i < f.width; ++i) EXPECT_EQ(b[f.offset + i], wire[f.offset + f.width - 1 - i]) << f.offset;
  }
  double omega = 0;
  std::memcpy(&omega, b + 98, 8);
  EXPECT_NEAR(omega, 0.2853561, 1e-15);
  EXPECT_EQ(b[128], 11);
  // The wire carried no clock issue at offset 10; the block gets 61 there, copied from the issue
  // that was put at offset 32.
  EXPECT_EQ(b[10] | b[11] << 8, 61) << "the clock issue from the stored issue";
  EXPECT_EQ(b[122] | b[123] << 8 | b[126] << 16 | b[127] << 24 | b[129], 0) << "accuracy, fit interval";
  uint32_t sum = 0;
  // The checksum is the sum of the 65 big-endian 16-bit words before it, cut to 16 bits. It is
  // stored high byte first, unlike the other fields.
  for (size_t i = 0; i < 130; i += 2) sum += uint32_t(b[i] << 8 | b[i + 1]);
  EXPECT_EQ(b[130] << 8 | b[131], int(sum & 0xFFFF));
  EXPECT_FALSE(PackEphemeris(3, block, week)) << "no ephemeris";
  // 33 is outside the satellite numbers 1 to 32.
  EXPECT_FALSE(PackEphemeris(33, block, week));
}

TEST_F(RawSessionTest, EphemeridesOutsideTheOrbitsOfGpsAreNotPacked) {
  SetReferenceStationFlag(true);
  ASSERT_TRUE(StartRawRecording());
  // The root of the semi-major axis must lie strictly between 4900 and 5300: 5299.9 passes, while
  // both limits themselves are refused. A real GPS orbit has about 5153.7.
  PutEphemeris(3, 5, 5299.9);
  PutEphemeris(6, 5, 4900.0);
  PutEphemeris(9, 5, 5300.0);
  // Every ordering comparison with NaN is false, so a check that looks for values outside the
  // range would let this one through. The value has to be shown to be inside.
  PutEphemeris(17, 5, std::nan(""));
  FeedEpoch(302400, kFour);
  CriticalSectionGuard lock(ReceiverDataLock());
  GetReceiverEpochRecord().epoch.newData = 1;
  RecordObservationEpoch();
  EphemerisBlock block;
  int16_t week = 0;
  EXPECT_TRUE(PackEphemeris(3, block, week));
  EXPECT_FALSE(PackEphemeris(6, block, week));
  EXPECT_FALSE(PackEphemeris(9, block, week));
  EXPECT_FALSE(PackEphemeris(17, block, week));
}

TEST_F(RawSessionTest, SbasDataWaitsForTheHeaderAndReceiverBlocksBringIt) {
  EnterReferenceStationMode();
  ASSERT_TRUE(StartRawRecording());
  uint8_t sbas[128];
  for (int i = 0; i < 128; ++i) sbas[i] = uint8_t(i * 3);
  const std::string ion(76, '\x5A');
  {
    CriticalSectionGuard lock(ReceiverDataLock());
    // SBAS data does not bring a header of its own: it is refused until another record has written
    // one. The receiver block that follows does write it, and the same data is then accepted.
    EXPECT_FALSE(RecordSbasData(68, sbas, 128, kWeek)) << "no header yet";
    EXPECT_TRUE(RecordReceiverBlock("IREC", reinterpret_cast<const uint8_t*>(ion.data()), 76, kWeek));
    EXPECT_TRUE(RecordSbasData(68, sbas, 128, kWeek));
    const std::string text = "120,7,9A3F00C1*5B";
    EXPECT_TRUE(RecordReceiverBlock("SBAS", reinterpret_cast<const uint8_t*>(text.data()), int(text.size()), kWeek));
  }
  StopRawRecording();
  RawFileDump dump = DumpFile(SessionName("A"));
  ASSERT_TRUE(dump.complete) << dump.error;
  ASSERT_EQ(dump.records.size(), 4u);
  EXPECT_EQ(dump.records[0].header.week, uint32_t(kWeek));
  EXPECT_EQ(dump.records[1].block.tag, "IREC");
  EXPECT_EQ(std::string(dump.records[1].block.bytes.begin(), dump.records[1].block.bytes.end()), ion);
  // SBAS data is stored as the same kind of record as an ephemeris, told apart by its satellite
  // number, here 68.
  EXPECT_EQ(dump.records[2].efil.satellite, 68);
  EXPECT_EQ(std::memcmp(dump.records[2].efil.data.data(), sbas, 128), 0);
  EXPECT_EQ(dump.records[3].block.tag, "SBAS");
}

TEST_F(RawSessionTest, SiteOccupationKindsFollowTheSurveyMode) {
  struct Case {
    int16_t mode;
    bool occupation;
    int16_t control;
    const char* site;
    int kind;
  };
  const Case cases[] = {
      {kSurveyStatic, false, 28, "0001", 0},    {kSurveyKinematic, false, 29, "0001", 1},
      {kSurveyKinematic, true, 28, "0001", 1},  {kSurveyKinematic, true, 29, "0001", 0},
      {kSurveyStopAndGo, false, 28, "????", 1}, {kSurveyStopAndGo, false, 28, "0001", 0},
  };
  EnterReferenceStationMode();
  // Writes the header first; without it the site comments would wait instead of being written one
  // by one.
  Step(302400, kFour);
  for (const Case& c : cases) {
    WriteSetting(setting::SurveyModeSetting, c.mode);
    WriteSetting(setting::SurveyControlSetting, c.control);
    SetOccupationActive(c.occupation);
    SetRawSiteOccupation(c.site, false);
  }
  WriteSettingText(setting::SurveySiteId, "0777");
  WriteSetting(setting::SurveyModeSetting, kSurveyStatic);
  // With no name given, the site comes from the SurveySiteId setting. The second argument adds the
  // %INB line, which the calls with false leave out.
  SetRawSiteOccupation(nullptr, true);
  StopRawRecording();
  RawFileDump dump = DumpFile(SessionName("A"));
  ASSERT_TRUE(dump.complete) << dump.error;
  const std::vector<const DumpedRawRecord*> comments = dump.All(RawRecordKind::kComment);
  ASSERT_EQ(comments.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string ftr = "%FTR=" + std::to_string(cases[i].kind) + "," + cases[i].site + ",\r\n";
    EXPECT_EQ(comments[i]->comment.text.substr(0, ftr.size()), ftr) << i;
    EXPECT_DOUBLE_EQ(comments[i]->comment.time, kSessionSeconds) << "the GPS time now";
  }
  EXPECT_EQ(comments.back()->comment.text.substr(0, 31), "%FTR=0,0777,\r\n%INB=0777\r\n%ANT=0");
}

TEST_F(RawSessionTest, APendingSiteWaitsForTheHeaderAndItsTime) {
  EnterReferenceStationMode();
  ASSERT_TRUE(StartRawRecording());
  // The site keeps this time, 9.5 s before the first epoch, instead of taking the epoch's time
  // when it is finally written.
  SetRawPendingSiteTime(302390.5);
  SetRawSiteOccupation("0005", false);  // no header yet: the site waits
  Step(302400, kFour);
  StopRawRecording();
  RawFileDump dump = DumpFile(SessionName("A"));
  ASSERT_TRUE(dump.complete) << dump.error;
  ASSERT_EQ(dump.records.size(), 3u);
  EXPECT_EQ(dump.records[0].kind, RawRecordKind::kHeader);
  EXPECT_EQ(dump.records[1].kind, RawRecordKind::kComment) << "right after the header";
  EXPECT_DOUBLE_EQ(dump.records[1].comment.time, 302390.5);
  EXPECT_EQ(dump.records[2].kind, RawRecordKind::kEpoch);
}

TEST_F(RawSessionTest, ASiteCommentThatDoesNotFitStaysPending) {
  EnterReferenceStationMode();
  Step(302400, kFour);
  // Printed with fixed decimals, this height has over 200 digits and overflows the comment. The
  // record is refused whole and not cut short.
  WriteSetting(setting::AntennaHeight, 1e200);
  WriteSetting(setting::AntennaHeightType, int16_t(2));
  SetRawSiteOccupation("0009", false);
  // A direct retry fails for the same reason. Its time of 1.0 must not stick to the pending site,
  // which is checked at the end.
  EXPECT_FALSE(WriteSiteRecord(1.0)) << "still too long";
  WriteSetting(setting::AntennaHeight, 1.25);
  Step(302401, kFour);  // the pending site goes out first
  StopRawRecording();
  RawFileDump dump = DumpFile(SessionName("A"));
  ASSERT_TRUE(dump.complete) << dump.error;
  ASSERT_EQ(dump.Count(RawRecordKind::kComment), 1u);
  const DumpedRawRecord& comment = *dump.All(RawRecordKind::kComment)[0];
  EXPECT_EQ(comment.comment.text, "%FTR=0,0009,\r\n%ANT=000.000,0.000,001.250,,\r\n");
  EXPECT_DOUBLE_EQ(comment.comment.time, kSessionSeconds) << "the time it was set";
}

TEST_F(RawSessionTest, AMarkedSiteIsAddedToTheControlPointsOnce) {
  ResetControlPoints();
  // Written after the list was reset, so the first use below loads it from this file.
  Put("ctrlpnt.dat", "A1 First\r\n");
  WriteSettingText(setting::SurveySiteDescription, "Hill top");
  SetAddSiteAsControlPoint(true);
  SetRawSiteOccupation("????", false);
  EXPECT_EQ(CountControlPoints(), 1) << "no moving site";
  EXPECT_TRUE(IsAddSiteAsControlPoint());
  SetRawSiteOccupation("C39", false);
  EXPECT_FALSE(IsAddSiteAsControlPoint());
  ASSERT_EQ(CountControlPoints(), 2);
  EXPECT_STREQ(GetControlPoint(1).siteId, "C39");
  EXPECT_STREQ(GetControlPoint(1).description, "Hill top");
  EXPECT_EQ(Get("ctrlpnt.dat"), "A1 First\r\nC39 Hill top\r\n") << "saved at once";
  SetAddSiteAsControlPoint(true);
  // The list already has this name, so neither a second entry nor a changed one is wanted.
  SetRawSiteOccupation("A1", false);
  EXPECT_EQ(CountControlPoints(), 2) << "listed already";
  ResetControlPoints();
}

TEST_F(RawSessionTest, AFullMediumEndsRecordingWithTheAlarmAndNothingAfter) {
  PutEphemeris(3, 9);
  EnterReferenceStationMode();
  int32_t t = 302400;
  for (int i = 0; i < 10; ++i) Step(t++, kFour);
  // Brings buffered records to the medium, so that the file size read next covers all of the ten
  // epochs.
  FlushRawDataFile();
  const std::string name = SessionName("A");
  const auto written = std::filesystem::file_size(root_.Internal() / name);
  {
    // The limit leaves room for 3000 more bytes and holds for this block only. The step after it
    // runs with room again, which shows that recording stays off by its own state.
    FileSizeLimit limit(written + 3000);
    for (int i = 0; i < 200 && IsRawDataFileOpen(); ++i) Step(t++, kFour);
  }
  EXPECT_FALSE(IsRawDataFileOpen());
  EXPECT_FALSE(IsRawRecordingActive());
  EXPECT_FALSE(IsReferenceStationMode());
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kOutOfDataMemory));
  const std::string full = Get(name);
  EXPECT_LE(full.size(), written + 3000);
  Step(t++, kFour);
  EXPECT_EQ(Get(name), full) << "nothing written after the error";
  EXPECT_EQ(RawFiles(), std::vector<std::string>{name}) << "no new file";
  RawFileDump dump = RawFileDump::Parse(full);
  // The file cut off by the error must still be readable up to its last good record, with some
  // epochs beyond the first ten.
  EXPECT_FALSE(dump.damaged) << dump.error;
  EXPECT_GT(dump.Count(RawRecordKind::kEpoch), 10u);
}

// The device root on a store of its own for the test's lifetime: a large
// one until Leave makes it hold no more than `room` bytes beyond what its
// files take then. Files opened meanwhile keep to it too.
class SmallStore {
 public:
  SmallStore() { storage::SimulateSmallVolumeForTesting(kLarge); }
  ~SmallStore() {
    // The simulation ends before the remembered free space is dropped; the other way round, a
    // figure taken from the small store could be kept.
    storage::SimulateSmallVolumeForTesting(std::nullopt);
    ForgetStorageSpace();
  }
  static void Leave(uint64_t room) {
    // Goes back to the large size first, so that kLarge - Free() is what the files take now. With
    // 300 KB in use and a room of 1000 KB, the store is then set to 1300 KB.
    storage::SimulateSmallVolumeForTesting(kLarge);
    storage::SimulateSmallVolumeForTesting(kLarge - Free() + room);
    ForgetStorageSpace();
  }
  // Meaningful only while a simulated store is in place, as the result is used without a check.
  static uint64_t Free() { return storage::SmallVolumeSpaceNow()->free; }

 private:
  static constexpr uint64_t kLarge = uint64_t{1} << 40;
};

// Written bytes a stream still holds in its buffer are not on the medium
// yet: a free figure asked then counts them off, or it would be too high by
// them once they reach the medium, and logging would cut into the room it
// keeps.
TEST_F(RawSessionTest, AFreeFigureAskedWhileAStreamHoldsWrittenBytesCountsThemOff) {
  SmallStore store;
  store.Leave(1024 * 1024);
  StorageFile* file = StorageCreate("HELD.BIN", GetStorageRoot());
  ASSERT_NE(file, nullptr);
  // More than a block of the medium, less than the stream's buffer.
  const std::string bytes(7000, 'x');
  ASSERT_EQ(StorageWrite(file, bytes.data(), bytes.size()), kStorageOk);
  // Makes sure the bytes are still in the stream; had they been written through, the rest of the
  // test would prove nothing.
  ASSERT_EQ(StorageBytesHeldBack(), bytes.size()) << "the stream holds the bytes";
  const uint32_t figure = DataStorageFreeBytes(true);
  ASSERT_EQ(StorageFlush(file), kStorageOk);
  // The figure counts bytes, the medium whole blocks: the file's last block
  // may take up to a block less one more than its bytes.
  EXPECT_LE(figure, SmallStore::Free() + storage::kSmallVolumeBlock - 1)
      << "the figure is what is free once the bytes are on the medium";
  // The lower bound catches a figure that counts the held bytes off more than once.
  EXPECT_GE(figure + bytes.size(), SmallStore::Free()) << "and no lower than the bytes held explain";
  EXPECT_EQ(StorageClose(file), kStorageOk);
}

// A post-processing job logs a line, a fix a second with its raw epochs,
// on a store that fills up: logging and recording stop together, leaving
// the room the line's Done needs, which then writes the line whole, and a
// MEMORY.DAT save needs, which the exit then makes.
TEST_F(RawSessionTest, OnAStoreThatFillsUpTheLineIsDoneWholeAndMemoryDatIsSavedAtExit) {
  for (int prn : kTwelve) PutEphemeris(prn, 9);
  SmallStore store;
  ASSERT_TRUE(NewJob("FULL", "GENERIC.QVF", true));
  int32_t t = 302400;
  SetFix(45.0, 7.0, t);
  ASSERT_TRUE(StartFeature(kLineType, false));
  ASSERT_TRUE(BeginFeatureLogging());
  // Set after the job and the line were begun, so 150 KiB above the reserve is what logging and
  // recording have to share.
  store.Leave(DataStorageRoomToKeep() + 150 * 1024);
  int fixes = 0;
  for (; fixes < 900 && !IsLoggingStopped(); ++fixes) {
    // Increments the time once for both calls, so the fix and the raw epoch carry the same second.
    // The longitude moves each time, so that the line gains new vertices.
    SetFix(45.0, 7.0 + fixes * 0.0001, ++t);
    Step(t, kTwelve);
    LogOnReceiverThread();
  }
  ASSERT_TRUE(IsLoggingStopped()) << "the store filled up after " << fixes << " fixes";
  // Guards against a pass in which logging stopped almost at once.
  EXPECT_GT(fixes, 100);
  EXPECT_FALSE(IsRawRecordingActive()) << "recording stopped with logging";
  const uintmax_t raw = std::filesystem::file_size(root_.Internal() / "FULL.R00");
  // Recording must not resume, even though the reserve it left is still free.
  for (int i = 0; i < 20; ++i) Step(++t, kTwelve);
  EXPECT_EQ(std::filesystem::file_size(root_.Internal() / "FULL.R00"), raw) << "and stays stopped";
  EXPECT_GE(SmallStore::Free(), DataStorageRoomToKeep() - 16 * 1024) << "the room to keep is left, but for a second's worth";

  const FeatureEntry* line = GetOpenFeature();
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->geometry->Kind(), kGeometryLine);
  // The cast is valid because the kind was asserted just above.
  const int vertices = static_cast<const LineGeometryRecord&>(*line->geometry).vertices.Count();
  EXPECT_GT(vertices, 100);
  EXPECT_TRUE(FinishFeature(false)) << "Done";
  const jobwrite::JobFileDump dump = Dump();
  EXPECT_TRUE(dump.complete) << "the file ends after its last whole record";
  const std::vector<jobwrite::DumpedRecord> geometry = OfType(dump, 21);
  ASSERT_EQ(geometry.size(), 1u);
  EXPECT_EQ(Vertices(geometry[0]).size(), size_t(vertices));
  EXPECT_TRUE(Reloaded() == InMemory()) << "the line loads with its geometry";

  // The exit, as the shutdown sequence runs it: the job closed, recording
  // stopped, MEMORY.DAT written with what changed since the last save.
  WriteSetting(setting::NavPageIndex, int32_t{6});
  CloseJob(true);
  StopRawRecording();
  // The marker is set around the save and taken back afterwards, so that it does not reach later
  // tests.
  SetWarmStartMarker(1);
  const MemoryDatSave saved = SaveMemoryDat(1);
  SetWarmStartMarker(0);
  EXPECT_EQ(saved, MemoryDatSave::kSaved);
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kMemorySaveFailed));
  ASSERT_TRUE(std::filesystem::exists(root_.Internal() / "MEMORY.DAT"));
  EXPECT_EQ(std::filesystem::file_size(root_.Internal() / "MEMORY.DAT"), kMemoryDatFileSize);
  // Wipes the value in memory, so a 6 read afterwards can only have come from the file.
  ResetSettingsToFactory();
  ASSERT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  EXPECT_EQ(ReadSetting(setting::NavPageIndex), 6) << "the change reached the file";
}

// A recording that would start on a store already below the room logging
// keeps free: a post-processing job made or opened again for writing, a
// reference-station session. No raw file is made (one without even its
// header is what a reader takes for a damaged file); recording ends with
// "Out of data memory" as when the store fills up, and the next epochs try
// nothing. A file made while there was room, on a store that filled up
// before its header, goes again.
TEST_F(RawSessionTest, OnAStoreBelowTheReserveNoRawFileIsLeftWithoutItsHeader) {
  PutEphemeris(3, 9);
  constexpr uint64_t belowTheReserve = kDataStorageReserve / 2;
  // Static and constexpr, so the lambdas below can call it without a capture; a lambda with a
  // capture would not convert to the plain function pointer in Case.
  static constexpr auto newJob = [] {
    SetJobName("PP");
    return CreateJob("GENERIC.QVF", true);
  };
  struct Case {
    const char* name;
    void (*start)(SmallStore& store);
    std::vector<std::string> files;  // the raw files once it started
  };
  const Case cases[] = {
      {"a new post-processing job",
       [](SmallStore& store) {
         store.Leave(belowTheReserve);
         ASSERT_TRUE(newJob()) << "the job itself is made";
       },
       {}},
      {"a post-processing job opened again for writing",
       [](SmallStore& store) {
         ASSERT_TRUE(newJob());
         // This epoch gives PP.R00 its header and so its right to stay. Opening the job again on
         // the small store must not add a PP.R01 beside it.
         Step(302300, kFour);
         CloseJob(true);
         store.Leave(belowTheReserve);
         ASSERT_TRUE(OpenJob("PP.QVJ"));
         ASSERT_TRUE(ReopenJobFile());
       },
       {"PP.R00"}},
      {"a reference-station session",
       [](SmallStore& store) {
         store.Leave(belowTheReserve);
         EnterReferenceStationMode();
       },
       {}},
      {"a post-processing job on a store that fills up before the first epoch",
       [](SmallStore& store) {
         ASSERT_TRUE(newJob());
         ASSERT_TRUE(IsRawDataFileOpen()) << "there was room";
         // The file exists but has no header yet. The first epoch finds no room for one, and the
         // empty file is removed, so no names are expected.
         store.Leave(belowTheReserve);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallStore store;
    c.start(store);
    int32_t t = 302400;
    // The first step meets the full store; the other two show that nothing is tried again.
    for (int i = 0; i < 3; ++i) Step(t++, kFour);
    EXPECT_EQ(RawFiles(), c.files);
    EXPECT_FALSE(IsRawRecordingActive());
    EXPECT_FALSE(IsReferenceStationMode());
    EXPECT_TRUE(IsAlarmActive(AlarmKind::kOutOfDataMemory));
    for (const std::string& name : c.files) {
      const RawFileDump dump = DumpFile(name);
      EXPECT_TRUE(dump.complete && !dump.damaged) << name << ": " << dump.error;
    }
    // Each case starts from the same state: no open job or recording, no mode flag or alarm, and
    // no files under the names used again by the next one.
    CloseJob(true);
    StopRawRecording();
    SetReferenceStationFlag(false);
    ResetAlarms();
    for (const std::string& name : RawFiles()) std::filesystem::remove(root_.Internal() / name);
    std::filesystem::remove(root_.Internal() / "PP.QVJ");
  }
}

TEST_F(RawSessionTest, CloseJobStopsTheJobsRecording) {
  ASSERT_TRUE(NewJob("FIELD", "GENERIC.QVF", true));
  Step(302400, kFour);
  CloseJob(true);
  EXPECT_FALSE(IsRawDataFileOpen());
  EXPECT_FALSE(IsRawRecordingActive());
  // An epoch offered after the job was closed must not reach the file, so the count below stays at
  // one.
  Step(302401, kFour);
  RawFileDump dump = DumpFile("FIELD.R00");
  ASSERT_TRUE(dump.complete) << dump.error;
  EXPECT_EQ(dump.Count(RawRecordKind::kEpoch), 1u);
}

}  // namespace
}  // namespace ostrel::testing
