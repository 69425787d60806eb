/*
 * Turns record objects into framed bytes on a job stream and back. Writing puts out a fixed
 * header, lets the record write its own payload and closes with the sum the stream kept of it.
 * Reading checks the type code, picks an object for it, lets that object read its payload and
 * compares the sums. The deleter of the returned pointer knows whether the object is the caller's
 * own or lent from the scratch set.
 */
#include "gis/job/job_record_io.h"

#include "frame/base/critical_section.h"
#include "gis/job/record_memory.h"

namespace ostrel {
namespace {

template <typename R>
JobRecordPtr MakeNew(int32_t deviceBytes = 0) {
  ChargeRecordMemory(deviceBytes);
  return JobRecordPtr(new R, JobRecordRelease{true});
}

// The reused object of a type, or a new one without a scratch set.
template <typename R>
JobRecordPtr Reuse(JobRecordScratch* scratch, R JobRecordScratch::*member) {
  if (scratch == nullptr) return MakeNew<R>();
  // Points into the scratch set, which must outlive the result; marked as owned, a mere struct
  // member would be deleted.
  return JobRecordPtr(&(scratch->*member), JobRecordRelease{false});
}

JobRecordPtr RecordFor(uint8_t type, JobRecordScratch* scratch) {
  using S = JobRecordScratch;
  switch (type) {
    case kJobRecordFeatureType: return MakeNew<FeatureTypeRecord>(kDeviceFeatureTypeBytes);
    case kJobRecordMenuDefinition: return MakeNew<MenuAttributeDefinition>(kDeviceMenuDefinitionBytes);
    case kJobRecordNumericDefinition: return MakeNew<NumericAttributeDefinition>(kDeviceNumericDefinitionBytes);
    case kJobRecordTextDefinition: return MakeNew<TextAttributeDefinition>(kDeviceTextDefinitionBytes);
    case kJobRecordFeatureEntry: return Reuse(scratch, &S::featureEntry);
    case kJobRecordPointCoordinate: return Reuse(scratch, &S::pointCoordinate);
    case kJobRecordLineSummary: return Reuse(scratch, &S::lineSummary);
    case kJobRecordAreaSummary: return Reuse(scratch, &S::areaSummary);
    case kJobRecordPosition: return Reuse(scratch, &S::position);
    case kJobRecordFeatureTiming: return Reuse(scratch, &S::featureTiming);
    case kJobRecordMenuValue: return Reuse(scratch, &S::menuValue);
    case kJobRecordNumericValue: return Reuse(scratch, &S::numericValue);
    case kJobRecordTextValue: return Reuse(scratch, &S::textValue);
    case kJobRecordPointOffset: return Reuse(scratch, &S::pointOffset);
    case kJobRecordLineOffset: return Reuse(scratch, &S::lineOffset);
    case kJobRecordTaggedValue: return Reuse(scratch, &S::taggedValue);
    case kJobRecordSlotSelect: return MakeNew<SlotSelectRecord>();
    case kJobRecordJobInfo: return MakeNew<JobInfoRecord>();
    case kJobRecordVertex: return MakeNew<VertexRecord>(kDeviceVertexRecordBytes);
    case kJobRecordLineGeometry: return MakeNew<LineGeometryRecord>(kDeviceLineGeometryBytes);
    case kJobRecordAreaGeometry: return MakeNew<AreaGeometryRecord>(kDeviceAreaGeometryBytes);
    case kJobRecordGridFeatureType: return MakeNew<GridFeatureTypeRecord>(kDeviceGridFeatureTypeBytes);
    case kJobRecordBlock: return Reuse(scratch, &S::block);
    case kJobRecordJobKind: return Reuse(scratch, &S::jobKind);
    default: return nullptr;  // 3 has no record class
  }
}

}  // namespace

bool WriteJobRecord(const JobRecord& record, JobFileStream& stream) {
  // Held for the whole record because the running sum belongs to the stream, and a second writer
  // would reset it midway.
  CriticalSectionGuard lock(GlobalDataLock());
  if (!stream.IsOpen() || stream.Error() != 0) return false;
  stream.WriteU8(record.TypeCode());
  stream.WriteU8(record.ReservedByte());
  stream.WriteU16(record.ReservedWord());
  stream.ResetRunningSum();
  record.WritePayload(stream);
  // Entry id 1 with type field 0x8002 gives the payload bytes 00 01 80 02 and the sum 1 + 128 + 2
  // = 131, written as 00 83.
  stream.WriteU16(stream.RunningSum());
  return stream.Error() == 0;
}

JobRecordPtr ReadJobRecord(JobFileStream& stream, JobRecordScratch* scratch, RecordBudget budget) {
  // Tested before any byte is read, so the stream still stands in front of the record.
  if (budget == RecordBudget::kChecked && IsRecordMemoryExhausted()) return nullptr;
  uint8_t type = 0;
  do {
    if (!stream.ReadU8(type)) return nullptr;
  } while (type == 0);
  uint8_t reservedByte;
  uint16_t reservedWord;
  if (!stream.ReadU8(reservedByte) || !stream.ReadU16(reservedWord)) return nullptr;
  // Code 3 passes this test and is turned away by RecordFor. Either way the stream is left just
  // behind the four header bytes.
  if (type < kJobRecordFirstType || type > kJobRecordLastType) return nullptr;
  JobRecordPtr record = RecordFor(type, scratch);
  if (!record) return nullptr;
  stream.ResetRunningSum();
  // Clears what an earlier read left behind, so the flag tested below speaks for this record
  // alone.
  stream.ClearReadShort();
  bool read = record->ReadPayload(stream);
  // Taken before the check word is read, so that its own two bytes cannot count towards the sum.
  uint16_t sum = stream.RunningSum();
  uint16_t check;
  if (!read || !stream.ReadU16(check) || stream.IsReadShort() || check != sum) return nullptr;
  return record;
}

}  // namespace ostrel
