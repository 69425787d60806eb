// Framing of one record: u8 type code, u8 reserved, u16 reserved, the
// payload, and a u16 check sum (the payload bytes summed modulo 65536).
// Readers skip any 0x00 bytes in front of a record.
#pragma once
#include <memory>

#include "gis/job/attribute_values.h"
#include "gis/job/feature_type_records.h"
#include "gis/job/geometry_records.h"
#include "gis/job/job_file_stream.h"
#include "gis/job/job_records.h"

namespace ostrel {

// Appends a record under the global data lock, so records from the receiver
// thread and the GUI thread never interleave. Writes nothing and returns
// false once the stream has a write error (until it is opened again): a
// record written behind a broken one would be lost at the next load.
bool WriteJobRecord(const JobRecord& record, JobFileStream& stream);

// The objects that the high-volume record types (6 to 17, 24, 25) are read
// into, reused from record to record so that reading them allocates nothing.
// One set belongs to one load (or one reader); records read into it are
// borrowed until the next read.
struct JobRecordScratch {
  FeatureEntryRecord featureEntry;
  PointCoordinateRecord pointCoordinate;
  LineSummaryRecord lineSummary;
  AreaSummaryRecord areaSummary;
  PositionRecord position;
  FeatureTimingRecord featureTiming;
  MenuAttributeValue menuValue;
  NumericAttributeValue numericValue;
  TextAttributeValue textValue;
  PointOffsetRecord pointOffset;
  LineOffsetRecord lineOffset;
  TaggedValueRecord taggedValue;
  BlockRecord block;
  JobKindRecord jobKind;
};

// A record read from a file: either owned (made new) or borrowed from the
// reader's scratch set. Releasing an owned record hands it over.
struct JobRecordRelease {
  bool owned = true;
  void operator()(JobRecord* record) const {
    if (owned) delete record;
  }
};
using JobRecordPtr = std::unique_ptr<JobRecord, JobRecordRelease>;

// Whether a read stops once the record memory counter has reached its
// limit. Loading a job is cut there; reading an open feature's attribute
// values back is not, so a feature resumed near the limit keeps its values.
enum class RecordBudget { kChecked, kIgnored };

// Reads the next record, or null: at the end of the file, when the record
// memory counter has reached its limit (unless the budget is ignored), for a
// type code outside 1..25 (or 3), for a record cut short, and for a wrong
// check sum. Types 1, 2, 4, 5, 18 to 23 are made new (1, 2, 4, 5, 20 to 23
// charged their device size to the record memory counter); the others are
// read into the scratch set, or made new as well when there is none.
JobRecordPtr ReadJobRecord(JobFileStream& stream, JobRecordScratch* scratch,
                           RecordBudget budget = RecordBudget::kChecked);

}  // namespace ostrel
