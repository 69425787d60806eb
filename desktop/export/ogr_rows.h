// A layer's fields and a feature's row as the export writes them through
// OGR: the layer's kind, its common fields and attribute fields, the
// feature's geometry with its offset applied, its GPS time, and the values a
// layer from job_import carries unseen.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <ogr_core.h>

#include "desktop/export/exported_job.h"
#include "gis/job/feature_type_records.h"
#include "gis/job/geometry_records.h"

class OGRFeature;
class OGRGeometry;

namespace ostrel::desktop {

enum class LayerKind { kPoint, kLine, kArea, kUnknown };

LayerKind KindOf(const FeatureTypeRecord& type);

// The fields every layer has, before the attributes, in the order
// CommonFields gives them.
enum CommonField {
  kEntryField,
  kParentField,
  kRevisitedField,
  kTimeField,
  kPositionsField,
  kPdopField,
  kSatellitesField,
  kFixField,
  kOffsetDirectionField,  // the bearing of a point, the side of a line
  kOffsetHorizontalField,
  kOffsetVerticalField,
  kLengthField,  // lines and areas
  kAreaField,    // areas
};

struct FieldPlan {
  std::string name;
  OGRFieldType type;
  std::string alias;
};

std::vector<FieldPlan> CommonFields(LayerKind kind, bool dateTime);
// The attribute fields of a type: the attribute's name, made unique among
// the layer's fields (`used`, lower case; a number added, within the ten
// characters a shapefile's field name holds).
std::vector<FieldPlan> AttributeFields(const FeatureTypeRecord& type, std::set<std::string>& used);

// The feature's geometry with its offset applied; null when it has none.
// False when it does not fit the layer's kind. `measured` is the line part
// that holds the device's length and area.
bool MakeGeometry(LayerKind kind, const ExportedFeature& feature, std::unique_ptr<OGRGeometry>& out,
                  const LineGeometryRecord*& measured);

// "autonomous", "SBAS" or "differential".
const char* FixModeName(FixMode mode);

// A GPS time on its field: a date and time where the driver takes one, else
// the text "2024-05-01T10:20:30.000" (GPS time, not UTC).
void SetGpsTime(OGRFeature& row, int field, bool dateTime, uint16_t week, double seconds);

// A value carried unseen (binary as hex, a list as "count:a,b,...") set on
// its field as it was.
void SetHiddenValue(OGRFeature& row, int field, const std::string& text);

// The hex text of WKB back to bytes; empty for a damaged text.
std::vector<unsigned char> FromHex(const std::string& hex);

// The text with its ASCII letters in lower case.
std::string LowerText(std::string text);

}  // namespace ostrel::desktop
