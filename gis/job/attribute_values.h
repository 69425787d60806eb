// Attribute values of a feature, one per attribute definition of its type,
// in definition order. The open features keep theirs in memory; a finished
// feature's values stay in the job file and are read back on demand.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gis/job/feature_type_records.h"
#include "gis/job/job_records.h"

namespace ostrel {

class AttributeValue : public JobRecord {
 public:
  virtual uint16_t Kind() const = 0;
};

// 12: the index of the chosen item (-1 or 65535: none).
class MenuAttributeValue : public AttributeValue {
 public:
  int32_t index = -1;
  MenuAttributeValue() = default;
  explicit MenuAttributeValue(const MenuAttributeDefinition& definition)
      : index(definition.defaultIndex) {}
  uint8_t TypeCode() const override { return kJobRecordMenuValue; }
  uint16_t Kind() const override { return kAttributeMenu; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
  // The definition's item at the index; empty when the index is negative or
  // not below the item count.
  std::string_view GetText(const MenuAttributeDefinition& definition) const;
};

// 13: a number.
class NumericAttributeValue : public AttributeValue {
 public:
  double value = 0.0;
  NumericAttributeValue() = default;
  explicit NumericAttributeValue(const NumericAttributeDefinition& definition)
      : value(definition.defaultValue) {}
  uint8_t TypeCode() const override { return kJobRecordNumericValue; }
  uint16_t Kind() const override { return kAttributeNumeric; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 14: a text.
class TextAttributeValue : public AttributeValue {
 public:
  std::string text;
  TextAttributeValue() = default;
  explicit TextAttributeValue(const TextAttributeDefinition& definition)
      : text(definition.defaultText) {}
  uint8_t TypeCode() const override { return kJobRecordTextValue; }
  uint16_t Kind() const override { return kAttributeText; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// A value of the definition's kind holding its default; null for an
// unknown kind.
std::unique_ptr<AttributeValue> MakeAttributeValue(const AttributeDefinition& definition);

}  // namespace ostrel
