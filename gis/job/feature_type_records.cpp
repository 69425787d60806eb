/*
 * Converts attribute definitions and feature types to and from the byte stream of a job file. Each
 * WritePayload is paired with a ReadPayload that takes the same fields in the same order, so a
 * change to one must be made to the other. The definition classes put their shared name and flags
 * word first, and the grid type puts the plain feature type's payload first. The first failed call
 * ends the record with false, which can leave a record being read half filled.
 */
#include "gis/job/feature_type_records.h"

#include <utility>

namespace ostrel {
namespace {

constexpr uint16_t kFlagBit0 = 0x0001;
constexpr uint16_t kFlagBit8 = 0x0100;

// The smallest an item can be in the file: its u16 length.
constexpr uint32_t kSmallestItemBytes = 2;

}  // namespace

bool AttributeDefinition::WriteNameAndFlags(JobFileStream& stream) const {
  uint16_t flags = uint16_t((flagBit0 ? kFlagBit0 : 0) | (flagBit8 ? kFlagBit8 : 0));
  return stream.WriteString(name) && stream.WriteU16(flags);
}

// Only bits 0 and 8 survive a read: a word of 0x0103 sets both fields and is written back as
// 0x0101.
bool AttributeDefinition::ReadNameAndFlags(JobFileStream& stream) {
  uint16_t flags;
  if (!stream.ReadString(name) || !stream.ReadU16(flags)) return false;
  flagBit0 = (flags & kFlagBit0) != 0;
  flagBit8 = (flags & kFlagBit8) != 0;
  return true;
}

bool MenuAttributeDefinition::AddItem(std::string_view text) {
  return items.Append(std::string(text)) >= 0;
}

bool MenuAttributeDefinition::WritePayload(JobFileStream& stream) const {
  bool ok = WriteNameAndFlags(stream) && stream.WriteU16(items.Count());
  for (const std::string& item : items) ok = ok && stream.WriteString(item);
  return ok && stream.WriteU16(uint16_t(defaultIndex));
}

// Items are appended to those already held, so the record must be a new one. A count of 300 passes
// the size check only if at least 600 bytes are left, two for each item's length.
bool MenuAttributeDefinition::ReadPayload(JobFileStream& stream) {
  uint16_t count;
  if (!ReadNameAndFlags(stream) || !stream.ReadU16(count)) return false;
  if (!stream.FitsInRemaining(count, kSmallestItemBytes) || !items.Reserve(count)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    std::string item;
    if (!stream.ReadString(item) || items.Append(std::move(item)) < 0) return false;
  }
  uint16_t index;
  if (!stream.ReadU16(index)) return false;
  defaultIndex = index;
  return true;
}

bool NumericAttributeDefinition::WritePayload(JobFileStream& stream) const {
  return WriteNameAndFlags(stream) && stream.WriteU16(decimals) && stream.WriteF64(minimum) &&
         stream.WriteF64(maximum) && stream.WriteF64(defaultValue);
}

bool NumericAttributeDefinition::ReadPayload(JobFileStream& stream) {
  return ReadNameAndFlags(stream) && stream.ReadU16(decimals) && stream.ReadF64(minimum) &&
         stream.ReadF64(maximum) && stream.ReadF64(defaultValue);
}

bool TextAttributeDefinition::WritePayload(JobFileStream& stream) const {
  return WriteNameAndFlags(stream) && stream.WriteU16(maxLength) && stream.WriteString(defaultText);
}

// The result of reading the default text does not decide the outcome; only a stream that ran short
// fails the record.
bool TextAttributeDefinition::ReadPayload(JobFileStream& stream) {
  if (!ReadNameAndFlags(stream) || !stream.ReadU16(maxLength)) return false;
  stream.ReadString(defaultText);
  return !stream.IsReadShort();
}

// Neither the attribute definitions nor their count are part of this payload.
bool FeatureTypeRecord::WritePayload(JobFileStream& stream) const {
  // The label font comes before the colour in the file.
  return stream.WriteString(name) && stream.WriteU16(geometryKind) &&
         stream.WriteU16(pointSymbol) && stream.WriteU16(linePattern) &&
         stream.WriteU16(lineWidth) && stream.WriteU16(labelFont) && stream.WriteU16(colour);
}

bool FeatureTypeRecord::ReadPayload(JobFileStream& stream) {
  return stream.ReadString(name) && stream.ReadU16(geometryKind) && stream.ReadU16(pointSymbol) &&
         stream.ReadU16(linePattern) && stream.ReadU16(lineWidth) && stream.ReadU16(labelFont) &&
         stream.ReadU16(colour);
}

bool GridFeatureTypeRecord::WritePayload(JobFileStream& stream) const {
  return FeatureTypeRecord::WritePayload(stream) && stream.WriteU16(columns) &&
         stream.WriteU16(rows) && stream.WriteF64(spacing) && stream.WriteF64(rotation);
}

// The kind read by the base replaces the constructor's kFeatureGrid. IsGrid goes by the type code,
// so the record stays a grid type whatever kind the file holds.
bool GridFeatureTypeRecord::ReadPayload(JobFileStream& stream) {
  return FeatureTypeRecord::ReadPayload(stream) && stream.ReadU16(columns) &&
         stream.ReadU16(rows) && stream.ReadF64(spacing) && stream.ReadF64(rotation);
}

}  // namespace ostrel
