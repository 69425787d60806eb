// Feature types and their attribute definitions: what a feature library
// holds and what a job file starts with. A feature type (a point, line, area
// or grid) owns its attribute definitions (menu, numeric, text) in order.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gis/job/growable_array.h"
#include "gis/job/job_records.h"

namespace ostrel {

// Geometry kinds of a feature type.
enum FeatureGeometryKind : uint16_t {
  kFeaturePoint = 0,
  kFeatureLine = 1,
  kFeatureArea = 2,
  kFeatureGrid = 4,
};

enum AttributeKind : uint16_t {
  kAttributeMenu = 0,
  kAttributeNumeric = 1,
  kAttributeText = 2,
};

// A text kept in memory as at most n characters; longer texts read from a
// file are cut.
inline constexpr size_t kFeatureTypeNameLength = 20;
inline constexpr size_t kAttributeNameLength = 10;

class AttributeDefinition : public JobRecord {
 public:
  char name[kAttributeNameLength + 1] = {};
  // Bits 0 and 8 of the flags word: two properties of the definition, kept
  // and written back unchanged.
  uint8_t flagBit0 = 0;
  uint8_t flagBit8 = 0;

  virtual uint16_t Kind() const = 0;
  void SetName(std::string_view text) { CopyBoundedText(name, kAttributeNameLength, text); }

 protected:
  bool WriteNameAndFlags(JobFileStream& stream) const;
  bool ReadNameAndFlags(JobFileStream& stream);
};

// 2: a choice among item texts. The default index is -1 when there is none;
// written as its low 16 bits, so "none" reads back as 65535, which lies
// outside the items and means "none" as well.
class MenuAttributeDefinition : public AttributeDefinition {
 public:
  GrowableArray<std::string, kDevicePointerBytes> items{16};
  int32_t defaultIndex = -1;

  uint8_t TypeCode() const override { return kJobRecordMenuDefinition; }
  uint16_t Kind() const override { return kAttributeMenu; }
  bool WritePayload(JobFileStream& stream) const override;
  // Fails on an item whose length reads as negative, and on an item count
  // that the rest of the file cannot hold (before anything is allocated).
  bool ReadPayload(JobFileStream& stream) override;
  // False when the list cannot grow.
  bool AddItem(std::string_view text);
};

// 4: a number within limits.
class NumericAttributeDefinition : public AttributeDefinition {
 public:
  uint16_t decimals = 0;
  double minimum = -999999999.0;
  double maximum = 999999999.0;
  double defaultValue = 0.0;

  uint8_t TypeCode() const override { return kJobRecordNumericDefinition; }
  uint16_t Kind() const override { return kAttributeNumeric; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 5: a text of at most maxLength characters, with an optional default
// (written as an empty string when there is none).
class TextAttributeDefinition : public AttributeDefinition {
 public:
  uint16_t maxLength = 20;
  std::string defaultText;

  uint8_t TypeCode() const override { return kJobRecordTextDefinition; }
  uint16_t Kind() const override { return kAttributeText; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

// 1: a feature type. New types have symbol 0, pattern 0 (solid), width 1,
// colour 3, label font 1. The point symbol picks map icon 87 + 2 x symbol;
// the line pattern indexes {0xFFFF, 0xAAAA, 0xDBDB}; the colour is a palette
// index 0..15 and the label font one of the three map label fonts.
class FeatureTypeRecord : public JobRecord {
 public:
  char name[kFeatureTypeNameLength + 1] = {};
  uint16_t geometryKind = kFeaturePoint;
  uint16_t pointSymbol = 0;
  uint16_t linePattern = 0;
  uint16_t lineWidth = 1;
  uint16_t labelFont = 1;
  uint16_t colour = 3;
  RecordArray<AttributeDefinition> definitions{16};

  uint8_t TypeCode() const override { return kJobRecordFeatureType; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
  void SetName(std::string_view text) { CopyBoundedText(name, kFeatureTypeNameLength, text); }
  bool IsGrid() const { return TypeCode() == kJobRecordGridFeatureType; }
  // Whether features of the type can be logged: a grid type, or a point,
  // line or area type. A damaged record may carry any other kind (the
  // reader keeps it as read): such a type stays in its place in the job, so
  // that the entries and the later types keep their indices, and takes no
  // new feature.
  bool IsLoggable() const {
    return IsGrid() || geometryKind == kFeaturePoint || geometryKind == kFeatureLine ||
           geometryKind == kFeatureArea;
  }
};

// 23: a grid feature type: the type-1 payload, then the grid's layout.
class GridFeatureTypeRecord : public FeatureTypeRecord {
 public:
  uint16_t columns = 0;
  uint16_t rows = 0;
  double spacing = 0.0;   // metres
  double rotation = 0.0;  // degrees

  GridFeatureTypeRecord() { geometryKind = kFeatureGrid; }
  uint8_t TypeCode() const override { return kJobRecordGridFeatureType; }
  bool WritePayload(JobFileStream& stream) const override;
  bool ReadPayload(JobFileStream& stream) override;
};

}  // namespace ostrel
