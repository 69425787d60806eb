/*
 * Runs the life of a job over one shared state, document and stream. CreateJob loads a library,
 * writes it out as a new job file and leaves the stream open; OpenJob only loads, and
 * ReopenJobFile must follow before records can be appended. CloseJob finishes open features and,
 * when full, undoes what MarkJobOpen set up. Several functions call one another while they hold
 * JobModelGuard, so that lock must be re-entrant. The name helpers probe the storage root for
 * files that already exist.
 */
#include "gis/job/job_file.h"

#include <cstdio>
#include <string>

#include "comm/pclink/pc_link_qvw.h"
#include "frame/base/compare_no_case.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_files.h"
#include "frame/device/data_storage_root.h"
#include "gis/job/feature_engine.h"
#include "gis/job/feature_visibility.h"
#include "gis/job/job_hooks.h"
#include "gis/job/job_record_io.h"
#include "gis/job/job_state.h"
#include "mapdb/containers/map_file_lists.h"
#include "frame/device/map_refresh_flags.h"

namespace ostrel {
namespace {

constexpr size_t kNewJobNameLength = 8;  // characters of the job name in a new job file's name
constexpr int kMostJobNameTries = 99999;
constexpr int kRawFileExtensions = 100;  // R00 .. R99

void SetText(char* destination, size_t n, std::string_view text) { CopyBoundedText(destination, n, text); }

bool FileExists(const std::string& name) {
  StorageFile* file = StorageOpenRead(name, GetStorageRoot());
  if (file == nullptr) return false;
  StorageClose(file);
  return true;
}

// The base name of a file name: up to its first '.'.
std::string_view BaseName(std::string_view fileName) { return fileName.substr(0, fileName.find('.')); }

// Taken when a job is created or opened and written back by a full CloseJob, so changes to these
// two settings last only as long as the job.
void SaveTrackSettings(JobState& state) {
  state.trackModeAtOpen = ReadSetting(setting::TrackMode);
  state.savedTrackModeAtOpen = ReadSetting(setting::SavedTrackMode);
}

// The job state at the start of an open job.
void MarkJobOpen(JobState& state) {
  state.jobOpen = 1;
  state.featureLogged = 0;
  ResetFeatureVisibility(1);
  SaveTrackSettings(state);
  ++state.changeCount;
}

// A library's entries (none in a library this system writes) are not part
// of a new job: the job file holds none of them.
void DropEntries(JobDocument& document) {
  while (!document.entries.IsEmpty()) document.entries.RemoveAt(uint16_t(document.entries.Count() - 1));
}

void StartJobRawRecording() {
  if (auto start = GetJobHooks().startRawRecording) start();
}

}  // namespace

void SetJobName(std::string_view name) {
  JobModelGuard lock;
  SetText(GetJobState().jobName, kJobNameLength, name);
}

std::string GetJobName() {
  JobModelGuard lock;
  return GetJobState().jobName;
}

std::string GetJobFileName() {
  JobModelGuard lock;
  return GetJobState().jobFileName;
}

// A job name of SURVEY2024 gives SURVEY20.QVJ; names that share their first 8 characters therefore
// share a file name.
std::string NewJobFileName() { return GetJobName().substr(0, kNewJobNameLength) + ".QVJ"; }

bool CreateJob(std::string_view libraryName, bool postProcessing) {
  JobModelGuard lock;
  if (IsJobOpen()) CloseJob(true);
  JobState& state = GetJobState();
  JobDocument& document = GetJobDocument();
  JobFileStream& stream = GetJobStream();
  document.Clear();
  state.openStatus = kJobOpened;
  state.gridPointCount = 0;
  ClearMemoryAlarms();
  RequestMapRefresh(kMapRefreshFull);
  if (libraryName.empty()) return false;
  if (!document.LoadFile(libraryName)) {
    state.openStatus = kJobLoadFailed;
    document.Clear();
    return false;
  }
  DropEntries(document);
  std::string jobName = state.jobName;
  if (jobName.empty()) {
    document.Clear();
    return false;
  }
  SetText(state.jobFileName, kJobFileNameLength, NewJobFileName());
  // Set only after the load, because reading the library's header fills the document's name with
  // that of the library.
  document.SetName(jobName);
  document.jobKind = postProcessing ? kJobKindPostProcessing : kJobKindRealTime;
  if (!stream.Open(state.jobFileName, kJobFileCreate) || !document.Write(stream, false) || !stream.Flush()) {
    state.openStatus = kJobCreateFailed;
    // A file without its whole header would be listed as a job that does
    // not open, and would keep the name from the next new job.
    const bool created = stream.IsOpen();
    stream.Close();
    if (created) StorageDelete(state.jobFileName, GetStorageRoot());
    document.Clear();
    state.jobFileName[0] = '\0';
    return false;
  }
  MarkJobOpen(state);
  if (postProcessing) StartJobRawRecording();
  return true;
}

bool OpenJob(std::string_view fileName) {
  JobModelGuard lock;
  if (IsJobOpen()) CloseJob(true);
  JobState& state = GetJobState();
  JobDocument& document = GetJobDocument();
  document.Clear();
  state.openStatus = kJobOpened;
  ClearMemoryAlarms();
  SetText(state.jobFileName, kJobFileNameLength, fileName);
  if (state.jobFileName[0] == '\0' || !document.LoadFile(state.jobFileName)) {
    state.openStatus = kJobLoadFailed;
    document.Clear();
    state.jobFileName[0] = '\0';
    return false;
  }
  // ImportJobWaypoints builds its file name from the job name, so this must come first: JOB7.QVJ
  // gives JOB7 and then JOB7.QVW.
  SetText(state.jobName, kJobNameLength, BaseName(state.jobFileName));
  ImportJobWaypoints();
  MarkJobOpen(state);
  RequestMapRefresh(kMapRefreshFull);
  return true;
}

bool ReopenJobFile() {
  JobModelGuard lock;
  JobState& state = GetJobState();
  JobDocument& document = GetJobDocument();
  JobFileStream& stream = GetJobStream();
  if (!state.jobOpen) return false;
  // Records appended since the load lie behind the loaded length: once the
  // file is open it is never cut again.
  if (stream.IsOpen()) return true;
  // The cut comes before the append open, which places writing at the end of the file; a damaged
  // tail left there would end the next load before the new records. A loadedLength below the
  // header size gives no position to cut at, so the file is left as it is.
  if (document.loadedLength >= kJobFileHeaderBytes &&
      !CutJobFileTail(state.jobFileName, document.loadedLength)) {
    return false;
  }
  if (!stream.Open(state.jobFileName, kJobFileAppend)) return false;
  JobKindRecord kind;
  kind.kind = document.jobKind;
  if (!WriteJobRecord(kind, stream)) {
    // With the stream closed, the next call starts over and cuts the file back to loadedLength,
    // which also takes away a record written in part.
    stream.Close();
    return false;
  }
  if (document.jobKind == kJobKindPostProcessing) StartJobRawRecording();
  return true;
}

void CloseJob(bool full) {
  JobModelGuard lock;
  JobState& state = GetJobState();
  if (!state.jobOpen) return;
  // Level by level, the nested feature first.
  for (int pass = 0; pass <= kNestingLevels; ++pass) {
    bool open = false;
    for (int level = 0; level <= state.level && level < kNestingLevels; ++level) {
      open = open || GetFeatureSlot(level).entry != nullptr;
    }
    if (!open) break;
    FinishFeature(full);
  }
  JobFileStream& stream = GetJobStream();
  if (stream.IsOpen()) {
    if (full) stream.Close();
    else stream.Flush();
  }
  if (!full) return;
  if (auto stop = GetJobHooks().stopRawRecording) stop();
  // The picked, goto, edited and last done features are forgotten before the document is cleared,
  // since pointers to its entries would dangle.
  state.pickedFeature = nullptr;
  state.gotoFeature = nullptr;
  state.editedFeature = nullptr;
  state.lastDoneFeature = nullptr;
  state.pickedFeatureIndex = -1;
  state.gridCursor = -1;
  state.gridPointCount = 0;
  state.level = 0;
  state.returnedToParent = 0;
  state.jobOpen = 0;
  state.jobFileName[0] = '\0';
  state.jobName[0] = '\0';
  GetJobDocument().Clear();
  state.loggingStopped = 0;
  FreeFeatureVisibility();
  WriteSetting(setting::TrackMode, state.trackModeAtOpen);
  WriteSetting(setting::SavedTrackMode, state.savedTrackModeAtOpen);
  ++state.changeCount;
  RefreshLoggingHint();
}

bool IsJobOpen() {
  JobModelGuard lock;
  return GetJobState().jobOpen != 0;
}

bool IsJobFileOpen() {
  JobModelGuard lock;
  return GetJobStream().IsOpen();
}

bool IsLoggingStopped() {
  JobModelGuard lock;
  return GetJobState().loggingStopped != 0;
}

int GetJobOpenStatus() {
  JobModelGuard lock;
  return GetJobState().openStatus;
}

// The last name tried, JOB99999, has exactly 8 characters, so NewJobFileName shortens none of
// these names and the file tested here is the one CreateJob would make.
std::string MakeNewJobName() {
  for (int n = 1; n <= kMostJobNameTries; ++n) {
    std::string name = "JOB" + std::to_string(n);
    if (!FileExists(name + ".QVJ")) return name;
  }
  return {};
}

// Unlike the job file, the raw file uses the whole job name. With LINE.R00 and LINE.R01 present
// the result is LINE.R02; the two-digit format keeps the extension at four characters with its
// dot.
bool MakeRawFileName(std::string& name) {
  name.clear();
  if (IsReferenceStationFlagSet()) return true;
  std::string jobName = GetJobName();
  for (int n = 0; n < kRawFileExtensions; ++n) {
    char extension[8];
    std::snprintf(extension, sizeof extension, ".R%02u", unsigned(n));
    if (!FileExists(jobName + extension)) {
      name = jobName + extension;
      return true;
    }
  }
  return false;
}

void ImportJobWaypoints() {
  std::string name = GetJobName().substr(0, kNewJobNameLength) + ".QVW";
  StorageFile* file = StorageOpenRead(name, GetStorageRoot());
  if (file == nullptr) return;
  std::string text;
  char chunk[4096];
  // The whole file is gathered before it is parsed, so a sentence that crosses a 4096-byte
  // boundary reaches the reader in one piece.
  for (size_t got; (got = StorageRead(file, chunk, sizeof chunk)) > 0;) text.append(chunk, got);
  StorageClose(file);
  ReadQvwText(text.data(), text.size());
}

bool SelectJobMapAndPendingJob(std::string_view jobFileName) {
  JobModelGuard lock;
  GetJobState().openStatus = kJobOpened;
  std::string_view base = BaseName(jobFileName);
  // An empty base would match the first map listed, as a comparison of zero characters finds no
  // difference.
  if (base.empty()) return false;
  int root = GetStorageRoot();
  int count = 0, first = 0;
  GetDetailMapFilesOnRoot(root, count, first);
  for (int i = first; i < first + count; ++i) {
    FileListEntry entry{};
    if (!GetDetailMapFileEntry(i, entry) || entry.root != root) continue;
    std::string_view mapName(entry.name, strnlen(entry.name, sizeof entry.name));
    // Only the length of the base is compared and case is ignored: base JOB1 accepts job1.map and
    // also JOB12.map, and the first match in list order wins.
    if (CompareNoCaseN(mapName, base, base.size()) != 0) continue;
    WriteSetting(setting::DetailMapChoice, int32_t(root));
    WriteSettingText(setting::DetailMapFile, mapName);
    WriteSettingText(setting::PendingJobFile, jobFileName);
    return true;
  }
  return false;
}

}  // namespace ostrel
