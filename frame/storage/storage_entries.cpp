/*
 * Turns what the directory search reports into FileEntry records, either step by step over a
 * folder or for one named file. Both ways end in FillFileEntry, so sizes, times and names are
 * converted alike. A walk starts with a call that has first set and goes on with the same
 * StorageWalk; root is used only by that starting call.
 */
#include "frame/storage/storage_entries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "frame/storage/storage_paths.h"
#include "frame/base/gps_time.h"

namespace ostrel {
namespace {

// File times are held within what the GPS week word can express: from the
// GPS epoch (1980-01-06) to the last second of week 32767.
constexpr int64_t kGpsEpochUnix = 315964800;
constexpr int64_t kLastWeekEndUnix = kGpsEpochUnix + 32768LL * kSecondsPerWeek - 1;

uint32_t SaturatedSize(uint64_t size) {
  return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

void FillTime(int64_t lastWriteUtc, FileEntry& entry) {
  // A file time in 1970 becomes 1980-01-06 00:00:00, which keeps the week from going negative.
  std::time_t t = static_cast<std::time_t>(std::clamp(lastWriteUtc, kGpsEpochUnix, kLastWeekEndUnix));
  std::tm calendar{};
  gmtime_r(&t, &calendar);
  int16_t week = 0;
  double seconds = 0;
  CalendarToGpsTime(calendar.tm_year + 1900, calendar.tm_mon + 1, calendar.tm_mday,
                    calendar.tm_hour, calendar.tm_min, calendar.tm_sec, week, seconds);
  entry.gpsWeek = week;
  entry.gpsSeconds = static_cast<uint32_t>(seconds);
  entry.month = static_cast<int16_t>(calendar.tm_mon + 1);
  entry.day = static_cast<int16_t>(calendar.tm_mday);
  entry.yearSince1900 = static_cast<int16_t>(calendar.tm_year);
  // Nine characters and the terminator fill the field exactly: 09:05:07 gives 090507.00.
  std::snprintf(entry.timeText, sizeof entry.timeText, "%02d%02d%02d.00", calendar.tm_hour,
                calendar.tm_min, calendar.tm_sec);
}

std::string WalkPattern(int root) {
  std::string folder = BuildStoragePath("", root);
  return folder + "\\*.*";
}

}  // namespace

void FillFileEntry(const storage::FindData& found, FileEntry& entry) {
  std::memset(&entry, 0, sizeof entry);
  entry.size = SaturatedSize(found.size);
  entry.fullSize = found.size;
  FillTime(found.lastWriteUtc, entry);
  // A name over 259 bytes is cut; the last byte stays zero from the memset as its terminator.
  size_t length = std::min(found.name.size(), sizeof entry.name - 1);
  std::memcpy(entry.name, found.name.data(), length);
  entry.attributes = found.attributes;
}

StorageError StorageFindEntry(StorageWalk& walk, FileEntry& entry, bool first, int root) {
  storage::FindData found;
  bool ok = first ? walk.First(WalkPattern(root), found) : walk.Next(found);
  // The caller's entry keeps its old contents when the walk has ended.
  if (!ok) return kStorageNoMoreFiles;
  FillFileEntry(found, entry);
  return kStorageOk;
}

StorageError StorageFindInternalEntry(StorageWalk& walk, FileEntry& entry, bool first) {
  return StorageFindEntry(walk, entry, first, kStorageRootInternal);
}

StorageError StorageGetEntry(std::string_view name, FileEntry& entry, int root) {
  storage::FindData found;
  // WalkPattern gets the folder's own path from an empty name, so without this test the lookup
  // would be for the folder.
  if (name.empty()) return kStorageNoMoreFiles;
  std::string path = BuildStoragePath(name, root);
  if (path.empty() || !storage::GetEntryData(path, found)) return kStorageNoMoreFiles;
  FillFileEntry(found, entry);
  return kStorageOk;
}

}  // namespace ostrel
