/*
 * Writes and reads the payloads of the three attribute value records, and builds the value that
 * matches a definition. The write and read of a class mirror one another, so a change of field or
 * width on one side needs the same on the other.
 */
#include "gis/job/attribute_values.h"

namespace ostrel {

bool MenuAttributeValue::WritePayload(JobFileStream& stream) const {
  return stream.WriteU16(uint16_t(index));
}

// The field is unsigned in the file: an index of -1 is written as 65535 and comes back as 65535,
// so test for no choice by range, as GetText does.
bool MenuAttributeValue::ReadPayload(JobFileStream& stream) {
  uint16_t raw;
  bool ok = stream.ReadU16(raw);
  index = raw;
  return ok;
}

std::string_view MenuAttributeValue::GetText(const MenuAttributeDefinition& definition) const {
  if (index < 0 || index >= definition.items.Count()) return {};
  return definition.items[size_t(index)];
}

bool NumericAttributeValue::WritePayload(JobFileStream& stream) const {
  return stream.WriteF64(value);
}

bool NumericAttributeValue::ReadPayload(JobFileStream& stream) { return stream.ReadF64(value); }

bool TextAttributeValue::WritePayload(JobFileStream& stream) const {
  return stream.WriteString(text);
}

bool TextAttributeValue::ReadPayload(JobFileStream& stream) {
  stream.ReadString(text);
  return !stream.IsReadShort();
}

// The casts rely on TypeCode matching the definition's real class.
std::unique_ptr<AttributeValue> MakeAttributeValue(const AttributeDefinition& definition) {
  switch (definition.TypeCode()) {
    case kJobRecordMenuDefinition:
      return std::make_unique<MenuAttributeValue>(
          static_cast<const MenuAttributeDefinition&>(definition));
    case kJobRecordNumericDefinition:
      return std::make_unique<NumericAttributeValue>(
          static_cast<const NumericAttributeDefinition&>(definition));
    case kJobRecordTextDefinition:
      return std::make_unique<TextAttributeValue>(
          static_cast<const TextAttributeDefinition&>(definition));
    default:
      return nullptr;
  }
}

}  // namespace ostrel
