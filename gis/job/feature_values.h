// Attribute values of the job's features. An open feature keeps its values
// in its slot; a finished feature's values stay in the job file, found
// through the entry's value offset, and are read back on demand.
//
// Every function takes the job model lock. A list returned by
// GetFeatureAttributeValues may be used only while the caller holds the
// lock (the next call replaces the shared list).
#pragma once
#include <cstdint>

#include "gis/job/attribute_values.h"
#include "gis/job/job_document.h"

namespace ostrel {

using AttributeValueList = RecordArray<AttributeValue>;

// A record type of an attribute value (menu, numeric, text).
bool IsValueRecord(uint8_t type);

// The values of an open feature (its slot's, at any level up to the
// current one); otherwise the values read back from the job file into one
// shared list, replaced by the next call. Empty when they cannot be read.
AttributeValueList& GetFeatureAttributeValues(const FeatureEntry* entry);

// Empties the list, then reads the entry's values from the job file: true at
// once when the feature type has no attribute definitions; false when the
// value offset is 0 or the job file cannot be opened or positioned.
// Otherwise value records are read from the offset until the first other
// record, at most one per definition. The read is not cut by the record
// memory budget.
bool LoadFeatureAttributeValues(const FeatureEntry* entry, AttributeValueList& list);
// The same read from a job file's stream the caller opened (a job of any
// document, not only the open one): the entry's values from its value
// offset, for its type's definitions.
bool ReadFeatureAttributeValues(JobFileStream& stream, const FeatureTypeRecord& type, const FeatureEntry& entry,
                                AttributeValueList& list);

// Makes the list hold one value per definition of the type, in order: a
// value of the definition's kind is kept, any other (missing, wrong kind,
// beyond the definitions) gives way to the definition's default.
void FitValuesToDefinitions(const FeatureTypeRecord& type, AttributeValueList& list);

// Replaces the second list by copies of the values of the first.
void CloneValues(const AttributeValueList& from, AttributeValueList& to);

// Copies the values of one list into another, pair by pair, where both are
// of the same kind (menu index, number, text).
void CopyValuesByKind(const AttributeValueList& from, AttributeValueList& to);

// Sets the open feature's value offset to the job file's end and appends its
// value records, then a block record. False when something could not be
// written or no feature is open.
bool WriteFeatureAttributeValues();

// LastDoneFeature has the open feature's type.
bool IsSelectedFeatureOfOpenType();
// Copies LastDoneFeature's values into the open feature's, by kind, when it
// has the open feature's type.
void CopySelectedFeatureAttributes();

}  // namespace ostrel
