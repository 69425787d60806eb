// The job document: an open job or a feature library in memory. A library
// holds feature types with their attribute definitions; a job holds the
// same, its job kind, the job-level record and one entry per logged
// feature with the feature's geometry (its attribute values stay in the
// file and are found through the entry's value offset).
//
// A job file is created once from a library and afterwards only appended
// to; opening a job replays the whole file (LoadJobFile).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "gis/job/feature_type_records.h"
#include "gis/job/geometry_records.h"
#include "gis/job/growable_array.h"
#include "gis/job/job_file_stream.h"
#include "gis/job/job_records.h"

namespace ostrel {

// The 28 bytes at the start of every job and library file.
struct JobFileHeader {
  uint8_t magic[4];             // 'P' 'G' 'J' 0x00
  char name[20];                // NUL-padded; a 20-character name has no terminator
  uint8_t featureTypeCount[2];  // u16 big-endian
  uint8_t entryCount[2];        // u16 big-endian: a capacity hint for the reader
};
static_assert(sizeof(JobFileHeader) == kJobFileHeaderBytes);
static_assert(offsetof(JobFileHeader, name) == 4);
static_assert(offsetof(JobFileHeader, featureTypeCount) == 24);
static_assert(offsetof(JobFileHeader, entryCount) == 26);

inline constexpr uint8_t kJobFileMagic[4] = {'P', 'G', 'J', 0x00};

// One logged feature of the job (12 bytes on the device).
struct FeatureEntry {
  uint16_t typeField = 0;  // feature-type index in bits 0-14, kRevisitedBit
  uint16_t reserved = 0;
  // A VertexRecord for a point, a line or area record, or a
  // MultiPartGeometry of them; null when none (owned).
  std::unique_ptr<GeometryRecord> geometry;
  // File offset of the feature's first attribute-value record; 0 unknown.
  uint32_t valueOffset = 0;

  uint16_t TypeIndex() const { return typeField & kTypeIndexMask; }
  bool IsRevisited() const { return (typeField & kRevisitedBit) != 0; }
};
using FeatureEntryArray = GrowableArray<FeatureEntry, kDeviceFeatureEntryBytes>;

class JobDocument {
 public:
  static constexpr size_t kNameLength = 20;
  static constexpr uint16_t kFeatureTypeStep = 100;
  static constexpr uint16_t kEntryStep = 1000;
  // The most entries an array is reserved to: entry id 0xFFFF means "delete".
  static constexpr uint16_t kEntryReserveLimit = 65534;

  // The job-level record (type 19) read from the file, or null.
  std::unique_ptr<JobInfoRecord> jobInfo;
  char name[kNameLength + 1] = {};
  uint16_t jobKind = kJobKindLibrary;
  RecordArray<FeatureTypeRecord> featureTypes{kFeatureTypeStep};
  FeatureEntryArray entries{kEntryStep};
  // The file offset just past the last record the loader accepted: where
  // appending must continue (CutJobFileTail). 0 before any load.
  uint32_t loadedLength = 0;

  JobDocument() = default;
  JobDocument(const JobDocument&) = delete;
  JobDocument& operator=(const JobDocument&) = delete;

  // Frees the feature types (with their definitions), the entries (with
  // their geometry) and the job-level record, empties the name, sets the
  // job kind to 0 and resets the record memory counter: the reset between
  // jobs.
  void Clear();
  // At most 20 characters.
  void SetName(std::string_view text);

  // Magic, name, feature-type count, entry count.
  bool WriteHeader(JobFileStream& stream) const;
  // False on a short header or a wrong magic. Reserves the feature-type
  // array to the count read and the entry array to the entry count + 1000
  // (65534 at most).
  bool ReadHeader(JobFileStream& stream);
  // Header, a job-kind record, each feature type followed by its attribute
  // definitions and, unless libraryOnly, the job-level record. False when
  // anything could not be written.
  bool Write(JobFileStream& stream, bool libraryOnly) const;
  // Writes the document to a temporary file, commits it and puts it in the
  // place of the named file in one step: a crash never leaves a half-written
  // file under the name, and a failed save leaves the old file as it was.
  bool SaveFile(std::string_view fileName, bool libraryOnly) const;
  // Loads the named file of the data storage root with its header.
  bool LoadFile(std::string_view fileName);

  // The index of an entry of this document, or -1.
  int IndexOfFeatureEntry(const FeatureEntry* entry) const;
  // The feature type of an entry, or null when its index is out of range.
  FeatureTypeRecord* TypeOf(const FeatureEntry& entry) const;
};

// What a reader beside the job engine (the desktop export) learns from a
// load besides the model: every record the loader reads, with the entry it
// belongs to, and every entry the loader appends, selects or removes, so
// that the reader keeps its own facts per entry (positions, timing,
// offsets, nesting) in step with the entry array.
class JobLoadObserver {
 public:
  virtual ~JobLoadObserver() = default;
  // A record as read, before the loader takes it; entry is the index of the
  // entry that the record belongs to (that of the nesting slot in use), or
  // -1 when none.
  virtual void OnRecord(const JobRecord& record, int entry) = 0;
  // After a feature-entry record: the entry it selected (-1: none); appended
  // when it is a new entry at the end of the array.
  virtual void OnEntrySelected(int entry, bool appended) = 0;
  // The entry at the index was removed; later entries moved down by one.
  virtual void OnEntryRemoved(int entry) = 0;
};

// Replays a job or library file into the document (see job_loader.cpp).
// False on a bad header, when the record memory counter reaches its limit,
// or when the model cannot take a record (65535 entries, vertices or
// parts). A damaged or cut record ends the load quietly: everything before
// it is kept and the load succeeds. Afterwards the entry array has room for
// 1000 new features (65534 entries at most).
// An observer, when given, is told what the load reads (JobLoadObserver).
bool LoadJobFile(JobDocument& document, JobFileStream& stream, bool withHeader,
                 JobLoadObserver* observer = nullptr);

}  // namespace ostrel
