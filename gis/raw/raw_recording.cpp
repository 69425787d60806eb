/*
 * Keeps one recording session and turns receiver data into records of the raw-data file.
 * StartRawRecording creates the file and resets the session with its header pending; the first
 * epoch, ephemeris or receiver block then writes the header, while SBAS data and site comments
 * wait for it. Records pass through Append, which checks the free room, writes, and ends the whole
 * recording on failure. Taking an epoch decides which ephemerides fall due, and the ephemeris
 * calls work through those flags. Public calls nest while holding the receiver data lock, so it
 * has to be one that its owner can enter again.
 */
#include "gis/raw/raw_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>

#include "comm/nmea/nmea_output.h"
#include "frame/base/critical_section.h"
#include "frame/device/alarms.h"
#include "frame/language/custom_strings.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_files.h"
#include "frame/base/status_flags.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "gis/raw/observation_monitor.h"
#include "gis/raw/raw_file_names.h"
#include "gis/survey/control_points.h"
#include "gis/survey/survey_settings.h"
#include "gis/survey/survey_state.h"
#include "frame/time/gps_clock.h"
#include "frame/base/gps_time.h"

namespace ostrel {
namespace {

constexpr double kSiteTimeThreshold = 0.0001;
constexpr double kSqrtAxisCentre = 5100.0;
// A half-width, not a full span: square roots of the axis strictly between 4900 and 5300 are
// accepted, which brackets the GPS orbit's value of about 5154.
constexpr double kSqrtAxisRange = 200.0;
// The room sizes count the terminating zero, so 16 bytes hold a site identifier of at most 15
// characters.
constexpr size_t kVersionRoom = 10;
constexpr size_t kSiteRoom = 20;
constexpr size_t kSiteIdRoom = 16;
constexpr size_t kFileNameRoom = 32;

// recordingActive and rawFile are separate on purpose: active without a file means that the next
// epoch or receiver block has to open one. The site fields describe an occupation that may be set
// before any file exists, so they outlive a reset.
struct RawDataSession {
  StorageFile* rawFile = nullptr;
  char fileName[kFileNameRoom] = {};
  int fileRoot = 0;  // the storage root the file was made on
  uint8_t recordingActive = 0;
  // Set while the open file lacks a complete header. It is cleared only after WriteRawHeader
  // succeeds, and closing a file while it is set deletes that file.
  uint8_t headerPending = 0;
  uint8_t sitePending = 0;
  // Seconds of week for the next site comment; a negative value means that no time has been set.
  double pendingSiteTime = -1.0;
  char version[kVersionRoom] = {};
  char site[kSiteRoom] = {};
  int32_t occupationKind = 0;
  char siteId[kSiteIdRoom] = {};
  int32_t inb = 0;
  // Indexed by satellite number less one, as are the two arrays below, which hold the epoch time
  // and issue last packed for that satellite.
  uint8_t ephemerisPending[kRawSatellites] = {};
  double recordedTime[kRawSatellites] = {};
  int16_t recordedIssue[kRawSatellites] = {};
  int32_t allEphemeridesPending = 0;
  // The index at which NextPendingEphemeris resumes, 0 to 32.
  int16_t cursor = 0;
  // The last epoch taken from the receiver, including one then refused for its satellite count.
  // PackEphemeris takes its satellites, time and week from here.
  ReceiverEpochRecord lastEpoch{};
  // Runs on from file to file; ResetRawSession leaves it alone, so callers should compare two
  // readings rather than expect a start from zero.
  uint32_t epochCount = 0;
};

// The session, under the receiver data lock.
RawDataSession& Session() {
  static RawDataSession session;
  return session;
}

// Clears the whole field first and copies at most room - 1 bytes, so longer text is cut and the
// field still ends in a zero.
void CopyFieldText(char* field, size_t room, std::string_view text) {
  std::memset(field, 0, room);
  std::memcpy(field, text.data(), std::min(text.size(), room - 1));
}

bool GpsTimeKnown() { return (StatusFlags().load() & kStatusGpsTimeKnown) != 0; }

double GpsSecondsNow() {
  int16_t week = 0;
  float seconds = 0.0f;
  GetGpsTimeSeconds(week, seconds);
  return seconds;
}

// Counts the weeks in, so that differences such as the ephemeris age stay right when the seconds
// start again at a new week.
double EpochTime(const ReceiverMeasurementEpoch& e) { return double(e.week) * kSecondsPerWeek + e.seconds; }

// Bounds the receiver's count to the array size, so loops over the satellites cannot run past the
// arrays.
int EpochCount(const ReceiverMeasurementEpoch& e) { return std::clamp<int>(e.count, 0, kEpochMeasurements); }

// The file just closed, when it does not hold its header yet: it would read
// as a damaged file.
void DeleteIfHeaderPending(const RawDataSession& s) {
  if (s.headerPending == 0) return;
  StorageDelete(std::string_view(s.fileName, strnlen(s.fileName, sizeof s.fileName)), s.fileRoot);
}

// A write error or a file that cannot be created: nothing is recorded any
// more and reference-station mode ends, so that neither the recorder nor data
// collection waits for a file that cannot come. A file that does not hold
// its header whole yet goes: a reader would take it for a damaged file.
void EndRecordingOnFailure(RawDataSession& s) {
  if (s.rawFile != nullptr) {
    StorageClose(s.rawFile);
    DeleteIfHeaderPending(s);
  }
  s.rawFile = nullptr;
  s.recordingActive = 0;
  SetReferenceStationFlag(false);
  SetOutOfMemoryAlarm(true);
}

// Appends the parts as one record under the global data lock; a write error
// ends recording. So does a record that would cut into the room logging
// keeps free (DataStorageRoomToKeep): recording stops where job logging
// stops, and the open job's Done, and a MEMORY.DAT save, still fit. The
// receiver data lock is held.
bool Append(RawDataSession& s, std::initializer_list<std::span<const uint8_t>> parts) {
  if (s.rawFile == nullptr) return false;
  size_t bytes = 0;
  for (std::span<const uint8_t> part : parts) bytes += part.size();
  // Checked for all parts together before the first is written, so a lack of room cannot leave a
  // tag in the file without its data.
  if (DataStorageFreeBytes() < DataStorageRoomToKeep(bytes)) {
    EndRecordingOnFailure(s);
    return false;
  }
  bool written = true;
  {
    CriticalSectionGuard global(GlobalDataLock());
    if (s.rawFile == nullptr) return false;
    for (std::span<const uint8_t> part : parts) {
      // After a failed part the remaining ones are skipped, but the file may already hold the
      // earlier parts.
      if (written) written = StorageWrite(s.rawFile, part.data(), part.size()) == kStorageOk;
    }
  }
  NoteDataStorageWritten(bytes);
  if (!written) EndRecordingOnFailure(s);
  return written;
}

// Views the object's own memory without copying it, so the value must outlive the Append call, and
// its layout in memory is exactly what goes into the file.
template <typename T>
std::span<const uint8_t> BytesOf(const T& value) {
  return {reinterpret_cast<const uint8_t*>(&value), sizeof value};
}

// Flags the GPS satellites of the last epoch whose ephemeris is due, so the epoch must have been
// taken first. An issue of -1 means there is none to compare, and then only age counts. With an
// unchanged issue packed at time 1000, an epoch at 1900 flags nothing and one at 1901 does. Flags
// are only set here; RecordEphemeris clears them.
void MarkEphemeridesPending(RawDataSession& s) {
  const ReceiverEpochRecord& r = s.lastEpoch;
  const double time = EpochTime(r.epoch);
  CriticalSectionGuard global(GlobalDataLock());  // the ephemeris store
  for (int i = 0; i < EpochCount(r.epoch); ++i) {
    const int prn = r.epoch.satellite[i];
    if (r.system[size_t(i)] != MeasurementSystem::kGps || prn < 1 || prn > kRawSatellites) continue;
    const int issue = EphemerisStore::GetIssue(prn);
    const size_t n = size_t(prn - 1);
    if ((issue != -1 && issue != s.recordedIssue[n]) || time > s.recordedTime[n] + kEphemerisRecordAge) {
      s.ephemerisPending[n] = 1;
    }
  }
}

bool InLastEpoch(const ReceiverEpochRecord& r, int prn) {
  for (int i = 0; i < EpochCount(r.epoch); ++i) {
    if (r.system[size_t(i)] == MeasurementSystem::kGps && r.epoch.satellite[i] == prn) return true;
  }
  return false;
}

// Copies the live epoch when it is new; whether it was.
bool TakeLiveEpoch(RawDataSession& s) {
  CriticalSectionGuard global(GlobalDataLock());
  ReceiverEpochRecord& live = GetReceiverEpochRecord();
  ReceiverMeasurementEpoch& last = s.lastEpoch.epoch;
  // Both the flag and a different time are needed, so an epoch that is flagged again with the same
  // week and seconds is not recorded twice.
  const bool isNew = live.epoch.newData != 0 && (live.epoch.seconds != last.seconds || live.epoch.week != last.week);
  if (isNew) {
    s.lastEpoch = live;
    // Clearing the live flag under the same lock as the copy lets only one of the recording
    // threads take the epoch.
    live.epoch.newData = 0;
  }
  last.newData = isNew ? 1 : 0;
  return isNew;
}

std::string ProgramVersionText() {
  char text[kVersionRoom + 8];
  // The minor number is padded to two digits: 3 and 7 give "3.07".
  std::snprintf(text, sizeof text, "%hd.%02hd", static_cast<short>(kProgramVersion.major),
                static_cast<short>(kProgramVersion.minor));
  return text;
}

// The next session's name from the settings' counters and the GPS date,
// which it stores; false past the day's last name.
bool NextSessionName(const std::string& siteName, std::string& name) {
  RawSessionCounters stored{ReadSetting(setting::RawFileYear), ReadSetting(setting::RawFileDay),
                            ReadSettingText(setting::RawFileSession)};
  int16_t week = 0;
  double seconds = 0.0;
  uint32_t ms = 0;
  GetGpsTimeExact(week, seconds, ms);
  int year = 0, day = 0, hours = 0, minutes = 0;
  double second = 0.0;
  GpsTimeToDayOfYear(week, seconds, year, day, hours, minutes, second);
  RawSessionCounters next;
  if (!NextRawSession(stored, year, day, next)) return false;
  // The counters are stored before any file is created, so a retry after a taken name moves on to
  // the next session instead of finding the same one.
  WriteSetting(setting::RawFileYear, static_cast<int16_t>(next.year));
  WriteSetting(setting::RawFileDay, static_cast<int16_t>(next.dayOfYear));
  WriteSettingText(setting::RawFileSession, next.letters);
  name = RawSessionFileName(siteName, next);
  return true;
}

enum class Creation { kOpened, kNameTaken, kFailed };

// One creation step under the receiver data lock: the next session name (or
// the job's name) is created when no file is open yet. None is when its
// header would cut into the room logging keeps free (asked afresh: a file
// is made seldom), as the header's own Append would refuse it.
Creation CreateNextFile(const std::string& jobFileName) {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  // The lock was free since the caller looked, so another thread may have opened the file in the
  // meantime; that file is used.
  if (s.rawFile != nullptr) return Creation::kOpened;
  if (DataStorageFreeBytes(true) < DataStorageRoomToKeep(sizeof(VfilHeaderRecord))) return Creation::kFailed;
  const std::string siteName = ReadSettingText(setting::RawDataSiteName);
  std::string name;
  if (!NextSessionName(siteName, name)) return Creation::kFailed;
  // A job's name replaces the session name only after the counters have advanced, so they move on
  // for job recordings too.
  if (!jobFileName.empty()) name = jobFileName;
  StorageError error = kStorageOk;
  const int root = GetStorageRoot();
  StorageFile* file = StorageCreateNew(name, root, &error);
  if (file == nullptr) return error == kStorageNameUnusable ? Creation::kNameTaken : Creation::kFailed;
  s.rawFile = file;
  s.fileRoot = root;
  CopyFieldText(s.fileName, sizeof s.fileName, name);
  s.recordingActive = 1;
  WakeNmeaOutput();  // its tick records between the epochs now
  // Still under the lock taken above, so no recorder can see the open file before its header is
  // marked pending and the previous session's ephemeris state is gone.
  ResetRawSession(ProgramVersionText(), siteName);
  return Creation::kOpened;
}

}  // namespace

// Tries names until a file opens, a failure other than a taken name occurs, or the day's names run
// out. The receiver data lock is taken anew for each creation step and is free between them.
bool StartRawRecording() {
  if (IsRawDataFileOpen()) return true;
  // At most the day's session names that exist already are passed over.
  Creation created = Creation::kNameTaken;
  for (int tries = 0; tries < kRawSessionNamesPerDay && created == Creation::kNameTaken; ++tries) {
    // The job's name is asked with the receiver data lock free: the job
    // model lock comes first.
    std::string jobFileName;
    if (!MakeRawFileName(jobFileName)) {
      SetRawRecordingActive(false);
      return false;
    }
    created = CreateNextFile(jobFileName);
  }
  if (created == Creation::kOpened) return true;
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  // Checked again because the lock was released after the last try: a file that another thread
  // opened meanwhile must not be closed by the failure handling below.
  if (s.rawFile != nullptr) return true;
  EndRecordingOnFailure(s);
  return false;
}

bool StopRawRecording() {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  bool closed = true;
  if (s.rawFile != nullptr) {
    closed = StorageClose(s.rawFile) == kStorageOk;
    // The pointer is dropped even if the close failed, so nothing writes through it again; the
    // result only reports the failure.
    s.rawFile = nullptr;
    // A recording stopped before it wrote anything leaves no empty file;
    // its name is free for the next recording.
    DeleteIfHeaderPending(s);
  }
  s.recordingActive = 0;
  return closed;
}

// Leaves the pending site, its time and the epoch count untouched, so a site set before the file
// existed still gets its comment once the header is written.
void ResetRawSession(std::string_view version, std::string_view site) {
  {
    CriticalSectionGuard lock(ReceiverDataLock());
    RawDataSession& s = Session();
    CopyFieldText(s.version, sizeof s.version, version);
    CopyFieldText(s.site, sizeof s.site, site);
    s.allEphemeridesPending = 1;
    for (int n = 0; n < kRawSatellites; ++n) {
      s.ephemerisPending[n] = 1;
      s.recordedTime[n] = 0.0;
      // No real issue matches -1, so the first ephemeris with a known issue counts as new.
      s.recordedIssue[n] = -1;
    }
    s.cursor = 0;
    s.headerPending = 1;
    s.lastEpoch.epoch.newData = 0;
    // With no satellites in the last epoch, PackEphemeris refuses every satellite until a new
    // epoch has been taken. The time of -1 below keeps the first epoch from looking like a repeat.
    s.lastEpoch.epoch.count = 0;
    s.lastEpoch.epoch.seconds = -1;
  }
  UpdateObservationMonitor(true, nullptr);
}

RawSiteOccupation PrepareRawSiteOccupation(const char* site, bool inb) {
  RawSiteOccupation occupation;
  occupation.siteId = site != nullptr ? std::string(site) : ReadSettingText(setting::SurveySiteId);
  occupation.inb = inb;
  const bool moving = occupation.siteId == kMovingSiteId;
  switch (ReadSetting(setting::SurveyModeSetting)) {
    case kSurveyKinematic:
      occupation.kind = !IsOccupationActive() || SurveyInitModeNow() == kSurveyInitNone ? 1 : 0;
      break;
    case kSurveyStopAndGo: occupation.kind = moving ? 1 : 0; break;
    default: break;
  }
  // The control-point file is written on this thread, before the receiver
  // data lock is taken.
  if (IsAddSiteAsControlPoint() && !moving) {
    if (AddControlPoint(occupation.siteId, ReadSettingText(setting::SurveySiteDescription)))
      occupation.controlPoints = SaveControlPoints();
    // The request is used up whether or not the point could be added. For the moving site this
    // block is skipped and the request stays.
    SetAddSiteAsControlPoint(false);
  }
  return occupation;
}

void CommitRawSiteOccupation(const RawSiteOccupation& occupation) {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  s.occupationKind = occupation.kind;
  CopyFieldText(s.siteId, sizeof s.siteId, occupation.siteId);
  s.inb = occupation.inb ? 1 : 0;
  s.sitePending = 1;
  if (!GpsTimeKnown()) return;
  // Fixes the time now even if no file can take the comment yet, so a comment written later still
  // carries the moment the site was set. While GPS time is unknown the site just stays pending,
  // and RecordObservationEpoch tries again.
  if (s.pendingSiteTime < 0.0) s.pendingSiteTime = GpsSecondsNow();
  WriteSiteRecord(s.pendingSiteTime);
}

StorageError SetRawSiteOccupation(const char* site, bool inb) {
  const RawSiteOccupation occupation = PrepareRawSiteOccupation(site, inb);
  CommitRawSiteOccupation(occupation);
  return occupation.controlPoints;
}

void SetRawPendingSiteTime(double seconds) {
  CriticalSectionGuard lock(ReceiverDataLock());
  Session().pendingSiteTime = seconds;
}

void ClearRawPendingSite() {
  CriticalSectionGuard lock(ReceiverDataLock());
  Session().sitePending = 0;
}

std::string GetRawDataFileName() {
  CriticalSectionGuard lock(ReceiverDataLock());
  const RawDataSession& s = Session();
  if (s.rawFile == nullptr) return {};
  return std::string(s.fileName, strnlen(s.fileName, sizeof s.fileName));
}

uint32_t GetRawEpochCount() {
  CriticalSectionGuard lock(ReceiverDataLock());
  return Session().epochCount;
}

bool WriteSiteRecord(double secondsOfWeek) {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  if (s.rawFile == nullptr || s.sitePending == 0 || s.headerPending != 0) return false;
  // A pending time set earlier wins over the caller's. With -1 pending and 345600 passed, the
  // comment gets 345600; with 345000 pending it gets 345000.
  const double time = s.pendingSiteTime > kSiteTimeThreshold ? s.pendingSiteTime : secondsOfWeek;
  uint8_t record[kMostDrcRecordBytes];
  const size_t length =
      BuildSiteComment(time, s.occupationKind, std::string_view(s.siteId, strnlen(s.siteId, sizeof s.siteId)),
                       s.inb != 0, record);
  // A comment that does not fit stays pending rather than being lost.
  if (length == 0 || !Append(s, {std::span<const uint8_t>(record, length)})) return false;
  s.pendingSiteTime = -1.0;
  s.sitePending = 0;
  return true;
}

// Leaves headerPending as it is; the caller must clear it on success, or the next record would
// write a second header.
bool WriteRawHeader(int16_t week) {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  if (s.rawFile == nullptr) return false;
  VfilHeaderRecord header;
  BuildVfilHeader(static_cast<uint32_t>(week), std::string_view(s.version, strnlen(s.version, sizeof s.version)),
                  std::string_view(s.site, strnlen(s.site, sizeof s.site)), header);
  return Append(s, {BytesOf(header)});
}

// Writes in the order the file needs: a waiting site comment, the header if still pending, then
// the epoch. The epoch is consumed before its satellite count is checked, so one with 3 satellites
// is not written but is not offered again either.
bool RecordObservationEpoch() {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  if (s.rawFile == nullptr) return false;
  if (s.sitePending != 0 && s.headerPending == 0 && GpsTimeKnown()) WriteSiteRecord(GpsSecondsNow());
  if (!TakeLiveEpoch(s)) return false;
  const ReceiverMeasurementEpoch& epoch = s.lastEpoch.epoch;
  if (epoch.count < kFewestRecordedSatellites || epoch.count > kEpochMeasurements) return false;
  MarkEphemeridesPending(s);
  if (s.headerPending != 0 && WriteRawHeader(epoch.week)) {
    // Must be cleared before the next call, because WriteSiteRecord refuses to write while the
    // header is pending. If the header could not be written, recording has already ended and the
    // Append below returns false.
    s.headerPending = 0;
    WriteSiteRecord(epoch.seconds);
  }
  uint8_t record[kMostEpochRecordBytes];
  const size_t length = BuildVfilEpoch(epoch, record);
  if (!Append(s, {std::span<const uint8_t>(record, length)})) return false;
  ++s.epochCount;
  return true;
}

// Only finds the satellite; its flag stays set until RecordEphemeris succeeds. With 5 and 12
// pending, calls return 5, 12, then -1, and the next pass begins at satellite 1 again. Resuming
// after the last find keeps a satellite that cannot be packed from blocking those behind it.
int NextPendingEphemeris() {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  for (int n = std::clamp<int>(s.cursor, 0, kRawSatellites); n < kRawSatellites; ++n) {
    if (s.ephemerisPending[n] != 0) {
      s.cursor = static_cast<int16_t>(n + 1);
      return n + 1;
    }
  }
  s.cursor = 0;
  return -1;
}

bool PackEphemeris(int satellite, EphemerisBlock& block, int16_t& week) {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  if (satellite < 1 || satellite > kRawSatellites || !InLastEpoch(s.lastEpoch, satellite)) return false;
  const double time = EpochTime(s.lastEpoch.epoch);
  if (time == 0.0) return false;
  EphemerisRecord record;
  int issue = -1;
  {
    // Issue and record are read under one lock so that they belong to the same ephemeris.
    CriticalSectionGuard global(GlobalDataLock());
    issue = EphemerisStore::GetIssue(satellite);
    EphemerisStore::Get(record, satellite);
  }
  const EphemerisBlockFields fields = EphemerisFieldsFromRecord(record, satellite);
  // The negated comparison also rejects a root that is not a number, which a plain test for being
  // out of range would let through.
  if (record.week <= 0 || issue == -1 || !(std::fabs(fields.rootA - kSqrtAxisCentre) < kSqrtAxisRange)) return false;
  s.recordedTime[satellite - 1] = time;
  s.recordedIssue[satellite - 1] = static_cast<int16_t>(issue);
  EncodeEphemerisBlock(fields, block);
  week = s.lastEpoch.epoch.week;
  return true;
}

bool RecordEphemeris(int satellite) {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  if (s.rawFile == nullptr) return false;
  EphemerisBlock block;
  int16_t week = 0;
  // On failure the pending flag stays set, so the satellite is tried again on a later pass.
  if (!PackEphemeris(satellite, block, week)) return false;
  s.ephemerisPending[satellite - 1] = 0;
  if (s.headerPending != 0 && WriteRawHeader(week)) s.headerPending = 0;
  EfilRecord record;
  BuildEfilRecord(satellite, reinterpret_cast<const uint8_t*>(&block), record);
  // The result is not passed on: a failed write has already ended the recording, and true tells
  // the caller that an ephemeris was packed.
  Append(s, {BytesOf(record)});
  return true;
}

bool RecordSbasData(int prn, const uint8_t* record, int length, int /*week*/) {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  if (s.rawFile == nullptr || s.headerPending != 0 || record == nullptr || length <= 0) return false;
  uint8_t data[kEfilDataBytes] = {};
  // A shorter record is filled up with zeros and a longer one is cut, since the file record has a
  // fixed data size.
  std::memcpy(data, record, std::min(size_t(length), sizeof data));
  EfilRecord efil;
  BuildEfilRecord(prn, data, efil);
  return Append(s, {BytesOf(efil)});
}

bool RecordReceiverBlock(const char* tag, const uint8_t* data, int length, int16_t week) {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  if (s.rawFile == nullptr || tag == nullptr || data == nullptr || length < 0) return false;
  if (s.headerPending != 0 && WriteRawHeader(week)) s.headerPending = 0;
  // Exactly four bytes are read from the tag, without looking for a terminating zero, so it must
  // point to at least four. A length of 0 writes the tag alone.
  return Append(s, {std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(tag), 4),
                    std::span<const uint8_t>(data, size_t(length))});
}

void FlushRawDataFile() {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  if (s.rawFile == nullptr) return;
  bool flushed = false;
  {
    CriticalSectionGuard global(GlobalDataLock());
    flushed = StorageFlush(s.rawFile) == kStorageOk;
  }
  if (!flushed) EndRecordingOnFailure(s);
}

void EndRawRecordingWithLogging() {
  CriticalSectionGuard lock(ReceiverDataLock());
  RawDataSession& s = Session();
  // An active session without a file is ended too; otherwise the next epoch would try to open one
  // on the store that logging has just given up.
  if (s.rawFile != nullptr || s.recordingActive != 0) EndRecordingOnFailure(s);
}

bool IsRawRecordingActive() {
  CriticalSectionGuard lock(ReceiverDataLock());
  return Session().recordingActive != 0;
}

void SetRawRecordingActive(bool on) {
  CriticalSectionGuard lock(ReceiverDataLock());
  Session().recordingActive = on ? 1 : 0;
  if (on) WakeNmeaOutput();  // its tick records between the epochs now
}

bool IsRawDataFileOpen() {
  CriticalSectionGuard lock(ReceiverDataLock());
  return Session().rawFile != nullptr;
}

bool IsAllEphemeridesRequested() {
  CriticalSectionGuard lock(ReceiverDataLock());
  return Session().allEphemeridesPending != 0;
}

void ClearAllEphemeridesRequest() {
  CriticalSectionGuard lock(ReceiverDataLock());
  Session().allEphemeridesPending = 0;
}

bool IsReferenceStationMode() { return IsReferenceStationFlagSet(); }

void EnterReferenceStationMode() {
  // Set before recording becomes active, so a receiver thread that sees recording switched on
  // already finds the mode in force when it asks for a file.
  SetReferenceStationFlag(true);
  SetRawRecordingActive(true);
}

}  // namespace ostrel
