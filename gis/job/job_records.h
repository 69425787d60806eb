// The records of job files and feature libraries. Every record type has one
// class; the same objects are the in-memory model of the open job (feature
// types with their attribute definitions, feature entries with their
// geometry, the open features' attribute values). Each class writes and
// reads its payload field by field in file order, big-endian; the framing
// (type code, reserved bytes, check sum) is job_record_io.h's.
//
// Records have no length field: a reader must know every payload, also of
// the types it skips. This file holds the base and the plain records; the
// geometry, feature-type and attribute-value classes have their own files.
#pragma once
#include <cstdint>
#include <string>

#include "gis/job/job_file_stream.h"

namespace ostrel {

// Record type codes (the first byte of a record). No record has code 3.
enum JobRecordType : uint8_t {
  kJobRecordMultiPart = 0,  // never written: its parts are written one by one
  kJobRecordFeatureType = 1,
  kJobRecordMenuDefinition = 2,
  kJobRecordNumericDefinition = 4,
  kJobRecordTextDefinition = 5,
  kJobRecordFeatureEntry = 6,
  kJobRecordPointCoordinate = 7,
  kJobRecordLineSummary = 8,
  kJobRecordAreaSummary = 9,
  kJobRecordPosition = 10,
  kJobRecordFeatureTiming = 11,
  kJobRecordMenuValue = 12,
  kJobRecordNumericValue = 13,
  kJobRecordTextValue = 14,
  kJobRecordPointOffset = 15,
  kJobRecordLineOffset = 16,
  kJobRecordTaggedValue = 17,
  kJobRecordSlotSelect = 18,
  kJobRecordJobInfo = 19,
  kJobRecordVertex = 20,
  kJobRecordLineGeometry = 21,
  kJobRecordAreaGeometry = 22,
  kJobRecordGridFeatureType = 23,
  kJobRecordBlock = 24,
  kJobRecordJobKind = 25,
};
inline constexpr uint8_t kJobRecordFirstType = 1;
inline constexpr uint8_t kJobRecordLastType = 25;

// Sizes of the record objects on the device, charged to the record memory
// counter when one is made (record_memory.h).
inline constexpr int32_t kDeviceFeatureTypeBytes = 64;
inline constexpr int32_t kDeviceMenuDefinitionBytes = 36;
inline constexpr int32_t kDeviceNumericDefinitionBytes = 48;
inline constexpr int32_t kDeviceTextDefinitionBytes = 28;
inline constexpr int32_t kDeviceVertexRecordBytes = 12;
inline constexpr int32_t kDeviceLineGeometryBytes = 40;
inline constexpr int32_t kDeviceAreaGeometryBytes = 48;
inline constexpr int32_t kDeviceGridFeatureTypeBytes = 88;
inline constexpr int32_t kDeviceMultiPartBytes = 16;

// Job kinds (JobKindRecord, JobDocument::jobKind).
enum JobKind : uint16_t {
  kJobKindLibrary = 0,
  kJobKindRealTime = 1,
  kJobKindPostProcessing = 2,
};

// Bit 15 of a feature entry's type field: the feature was reopened after it
// was first logged (a grid point that was visited). Bits 0-14 are the
// feature-type index.
inline constexpr uint16_t kRevisitedBit = 0x8000;
inline constexpr uint16_t kTypeIndexMask = 0x7FFF;
// The entry id of a FeatureEntryRecord that deletes the previous entry.
inline constexpr uint16_t kDeletedEntryId = 0xFFFF;

class JobRecord {
 public:
  JobRecord() = default;
  virtual ~JobRecord() = default;

  virtual uint8_t TypeCode() const = 0;
  // The u16 written after the reserved byte; always 0.
  virtual uint16_t ReservedWord() const { return 0; }
  // The byte written after the type code; always 0.
  virtual uint8_t ReservedByte() const { return 0; }
  // The payload in file order; true unless the record cannot be written.
  virtual bool WritePayload(JobFileStream&) const { return true; }
  // The payload in file order; false when it cannot be what it claims (a
  // short read fails the record through the stream in any case).
  virtual bool ReadPayload(JobFileStream&) { return true; }

 protected:
  // Records are copied only as what they are, never through the base.
  JobRecord(const JobRecord&) = default;
  JobRecord& operator=(const JobRecord&) = default;
};

// 6: selects the entry that following records belong to.
struct FeatureEntryRecord : JobRecord {
  uint16_t entryId = 0;    // kDeletedEntryId: the previous entry is deleted
  uint16_t typeField = 0;  // feature-type index, kRevisitedBit
  uint8_t TypeCode() const override { return kJobRecordFeatureEntry; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 10: one logged fix (52 bytes of payload).
struct PositionRecord : JobRecord {
  uint16_t week = 0;
  double secondsOfWeek = 0.0;
  double x = 0.0, y = 0.0, z = 0.0;  // earth-centred, metres
  float speed = 0.0f;                // metres per second
  float course = 0.0f;               // radians
  uint16_t averagingSeconds = 0;
  uint16_t satellitesAndFlags = 0;  // bits 0-7 used, 13 SBAS, 14 differential
  uint16_t pdop100 = 0;
  uint16_t horizontalError1000 = 0;
  uint16_t verticalError1000 = 0;
  uint8_t TypeCode() const override { return kJobRecordPosition; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 11: one logging period of a feature (26 bytes of payload).
struct FeatureTimingRecord : JobRecord {
  uint16_t startWeek = 0;
  // Kept in single precision, as the elapsed-time test of the logging step
  // expects; written as an f64.
  float startSeconds = 0.0f;
  double elapsedSeconds = 0.0;
  uint16_t flags = 0;
  uint16_t intervalType = 0;  // 0 by time, 1 by distance
  uint16_t intervalValue = 0;
  uint16_t reserved = 0;
  uint8_t TypeCode() const override { return kJobRecordFeatureTiming; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 15: the offset of a point or grid feature.
struct PointOffsetRecord : JobRecord {
  double direction = 0.0;  // degrees
  double horizontal = 0.0;  // metres
  double vertical = 0.0;    // metres
  uint8_t TypeCode() const override { return kJobRecordPointOffset; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 16: the offset of a line or area feature.
struct LineOffsetRecord : JobRecord {
  static constexpr int16_t kLeft = 0;
  static constexpr int16_t kRight = 1;
  static constexpr int16_t kNotSet = -1;
  int16_t side = kNotSet;  // written as u16 (0xFFFF when not set)
  double horizontal = 0.0;  // metres
  double vertical = 0.0;    // metres
  uint8_t TypeCode() const override { return kJobRecordLineOffset; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 17: read and skipped by the loader.
struct TaggedValueRecord : JobRecord {
  std::string text;
  uint32_t value = 0;
  uint8_t TypeCode() const override { return kJobRecordTaggedValue; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 18: selects nesting slot 0 or 1 for the records that follow; read and
// honoured by the loader, never written by the system.
struct SlotSelectRecord : JobRecord {
  uint16_t slot = 0;
  uint8_t TypeCode() const override { return kJobRecordSlotSelect; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 19: the job-level record; the loader keeps the last one and a new job
// copies it.
struct JobInfoRecord : JobRecord {
  static constexpr size_t kTextLength = 21;
  uint16_t firstNumber = 0;
  char firstText[kTextLength + 1] = {};
  char secondText[kTextLength + 1] = {};
  uint16_t secondNumber = 0;
  uint8_t TypeCode() const override { return kJobRecordJobInfo; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 24: 512 zero bytes behind a feature's attribute values; ignored on reading.
struct BlockRecord : JobRecord {
  static constexpr size_t kBytes = 512;
  uint8_t TypeCode() const override { return kJobRecordBlock; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 25: the document's job kind; written first and at every reopening.
struct JobKindRecord : JobRecord {
  uint16_t kind = kJobKindLibrary;
  uint8_t TypeCode() const override { return kJobRecordJobKind; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// Copies at most n characters of text into a buffer of n + 1 and terminates.
void CopyBoundedText(char* destination, size_t n, std::string_view text);

}  // namespace ostrel
