/*
 * Holds an open job or a feature library in memory and moves its header and definitions to and
 * from a file. A save runs from SaveFile through Write to WriteHeader; a load hands the opened
 * stream to LoadJobFile. Write puts the entry count in the header but writes no entry records.
 */
#include "gis/job/job_document.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "frame/base/byte_order.h"
#include "frame/storage/storage_files.h"
#include "frame/device/data_storage_root.h"
#include "gis/job/job_record_io.h"
#include "gis/job/record_memory.h"

namespace ostrel {

void JobDocument::Clear() {
  featureTypes.Clear();
  entries.Clear();
  jobInfo.reset();
  name[0] = '\0';
  jobKind = kJobKindLibrary;
  loadedLength = 0;
  // The arrays add to the counter when they reserve and take nothing off when freed, so this reset
  // is what returns their charge.
  ResetRecordMemoryCounter();
}

void JobDocument::SetName(std::string_view text) { CopyBoundedText(name, kNameLength, text); }

bool JobDocument::WriteHeader(JobFileStream& stream) const {
  JobFileHeader header{};
  std::memcpy(header.magic, kJobFileMagic, sizeof header.magic);
  // The zeroed header supplies the padding behind a shorter name.
  std::memcpy(header.name, name, std::min(std::strlen(name), sizeof header.name));
  StoreU16Be(header.featureTypeCount, featureTypes.Count());
  StoreU16Be(header.entryCount, entries.Count());
  return stream.WriteBytes(&header, sizeof header);
}

bool JobDocument::ReadHeader(JobFileStream& stream) {
  JobFileHeader header;
  if (!stream.ReadBytes(&header, sizeof header)) return false;
  if (std::memcmp(header.magic, kJobFileMagic, sizeof header.magic) != 0) return false;
  std::memcpy(name, header.name, sizeof header.name);
  name[kNameLength] = '\0';
  uint16_t entryHint = LoadU16Be(header.entryCount);
  // The limit is tested before the addition because the sum would wrap in u16: 64600 + 1000 would
  // become 64. A hint of 500 reserves 1500; from 64534 on the result is 65534.
  uint16_t entryRoom = entryHint >= kEntryReserveLimit - kEntryStep
                           ? kEntryReserveLimit
                           : uint16_t(entryHint + kEntryStep);
  return featureTypes.Reserve(LoadU16Be(header.featureTypeCount)) && entries.Reserve(entryRoom);
}

bool JobDocument::Write(JobFileStream& stream, bool libraryOnly) const {
  bool ok = WriteHeader(stream);
  JobKindRecord kind;
  kind.kind = jobKind;
  ok = ok && WriteJobRecord(kind, stream);
  for (const auto& type : featureTypes) {
    ok = ok && WriteJobRecord(*type, stream);
    for (const auto& definition : type->definitions) ok = ok && WriteJobRecord(*definition, stream);
  }
  if (!libraryOnly && jobInfo) ok = ok && WriteJobRecord(*jobInfo, stream);
  return ok && stream.Error() == 0;
}

bool JobDocument::SaveFile(std::string_view fileName, bool libraryOnly) const {
  std::string temporary = std::string(fileName) + ".TMP";
  JobFileStream stream;
  if (!stream.Open(temporary, kJobFileCreate)) return false;
  bool written = Write(stream, libraryOnly) && stream.Flush();
  stream.Close();
  // Close can still report a failed write, so the error is read once more before the old file is
  // replaced.
  written = written && stream.Error() == 0;
  int root = GetStorageRoot();
  if (written && StorageReplace(temporary, fileName, root)) return true;
  StorageDelete(temporary, root);
  return false;
}

bool JobDocument::LoadFile(std::string_view fileName) {
  JobFileStream stream;
  return stream.Open(fileName, kJobFileRead) && LoadJobFile(*this, stream, true);
}

int JobDocument::IndexOfFeatureEntry(const FeatureEntry* entry) const {
  // std::less gives a total order even for a pointer outside the array, where the built-in <
  // promises none. In an empty array begin and end are equal, so the result is -1.
  std::less<const FeatureEntry*> before;
  if (before(entry, entries.begin()) || !before(entry, entries.end())) return -1;
  return int(entry - entries.begin());
}

FeatureTypeRecord* JobDocument::TypeOf(const FeatureEntry& entry) const {
  uint16_t index = entry.TypeIndex();
  return index < featureTypes.Count() ? featureTypes[index].get() : nullptr;
}

}  // namespace ostrel
