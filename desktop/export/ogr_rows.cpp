/*
 * Turns a job's feature types and features into what OGR takes: the plans of a layer's fields, a
 * geometry with its offset applied, and values set on a row. KindOf sorts a type into point, line
 * or area, and that kind decides both the fields CommonFields plans and the shape MakeGeometry
 * builds. The functions share no state; only the `used` set, handed in by the caller, carries
 * field names from one step to the next. SetGpsTime and SetHiddenValue write to a row whose layer
 * already has its fields, so the field index must fit that layer.
 */
#include "desktop/export/ogr_rows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>

#include "desktop/common/code_page_names.h"
#include "desktop/common/split_fields.h"
#include "desktop/export/feature_offsets.h"
#include "frame/base/gps_time.h"
#include "gis/job/attribute_values.h"
#include "gis/job/vertex_conversion.h"

namespace ostrel::desktop {
namespace {

std::vector<LonLat> PartVertices(const GeometryRecord& part) {
  std::vector<LonLat> out;
  // The cast below holds only for these two kinds; any other part gives no vertices.
  if (part.Kind() != kGeometryLine && part.Kind() != kGeometryArea) return out;
  for (const Vertex& v : static_cast<const LineGeometryRecord&>(part).vertices) {
    out.push_back(LonLat{VertexLongitudeDegrees(v.x), VertexLatitudeDegrees(v.y)});
  }
  return out;
}

// A line or area as one run of vertices: a long feature is kept in parts,
// each starting with the last vertex of the part before it.
bool LineVertices(const GeometryRecord& geometry, std::vector<LonLat>& out, const LineGeometryRecord*& last) {
  out.clear();
  last = nullptr;
  auto add = [&](const GeometryRecord& part) {
    if (part.Kind() != kGeometryLine && part.Kind() != kGeometryArea) return false;
    std::vector<LonLat> vertices = PartVertices(part);
    // The joint vertex is dropped only when it equals the last one kept: parts A B C and C D give
    // A B C D, while A B and C D lose nothing.
    size_t from = !out.empty() && !vertices.empty() && vertices.front() == out.back() ? 1 : 0;
    out.insert(out.end(), vertices.begin() + ptrdiff_t(from), vertices.end());
    // Ends on the final part, which MakeGeometry passes on as `measured`.
    last = static_cast<const LineGeometryRecord*>(&part);
    return true;
  };
  if (geometry.Kind() == kGeometryMultiPart) {
    for (const auto& part : static_cast<const MultiPartGeometry&>(geometry).parts) {
      // One part that is missing or of another kind fails the whole feature; `out` and `last` may
      // then hold the parts before it, so a caller must not use them after false.
      if (!part || !add(*part)) return false;
    }
    // A multi-part geometry without parts is no line either.
    return last != nullptr;
  }
  return add(geometry);
}

// A string list item as job_import escaped it ('%' and ',').
std::string ListItemText(std::string_view item) {
  std::string text;
  for (size_t i = 0; i < item.size(); ++i) {
    // Needs two characters after the '%': "a%2Cb" gives "a,b", while a '%' too near the end is
    // kept as it is.
    if (item[i] == '%' && i + 2 < item.size()) {
      text += char(std::strtol(std::string(item.substr(i + 1, 2)).c_str(), nullptr, 16));
      i += 2;
    } else {
      text += item[i];
    }
  }
  return text;
}

}  // namespace

std::vector<unsigned char> FromHex(const std::string& hex) {
  std::vector<unsigned char> bytes;
  // Each byte takes two digits, so an odd length means a damaged text.
  if (hex.size() % 2 != 0) return bytes;
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = digit(hex[i]), low = digit(hex[i + 1]);
    // One bad digit discards the bytes already read too: a caller gets the whole value or nothing.
    if (high < 0 || low < 0) return {};
    bytes.push_back(static_cast<unsigned char>(high * 16 + low));
  }
  return bytes;
}

std::string LowerText(std::string text) {
  // The cast matters for UTF-8 text: tolower is undefined for the negative values a plain char can
  // hold.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}


// The order must stay that of the CommonField enum. The bearing of a point and the side of a line
// share one place, so the offset distances after it have the same index in every kind of layer.
std::vector<FieldPlan> CommonFields(LayerKind kind, bool dateTime) {
  const bool point = kind == LayerKind::kPoint;
  std::vector<FieldPlan> fields = {
      {"entry", OFTInteger, "Entry number in the job (0 the first)"},
      {"parent", OFTInteger, "Entry number of the feature it is nested in"},
      {"revisited", OFTInteger, "Reopened after it was logged, or a grid point visited (1)"},
      {"gps_time", dateTime ? OFTDateTime : OFTString, "First position, GPS time (not UTC)"},
      {"positions", OFTInteger, "Positions logged"},
      {"pdop", OFTReal, "Highest PDOP of the positions"},
      {"sats", OFTInteger, "Fewest satellites of the positions"},
      {"fix", OFTString, "Weakest fix of the positions: autonomous, SBAS or differential"},
      point ? FieldPlan{"off_bear_d", OFTReal, "Offset bearing (degrees from true north)"}
            : FieldPlan{"off_side", OFTString, "Offset side (Left or Right)"},
      {"off_hor_m", OFTReal, "Offset, horizontal distance (m), applied to the geometry"},
      {"off_ver_m", OFTReal, "Offset, vertical distance (m)"},
  };
  // Length and area come last, because not every layer has them: length is at index 11 and area at
  // 12, and a point layer ends at 10.
  if (!point) fields.push_back({"length_m", OFTReal, "Length (m)"});
  if (kind == LayerKind::kArea) fields.push_back({"area_m2", OFTReal, "Area (m2)"});
  return fields;
}

std::vector<FieldPlan> AttributeFields(const FeatureTypeRecord& type, std::set<std::string>& used) {
  std::vector<FieldPlan> fields;
  for (uint16_t d = 0; d < type.definitions.Count(); ++d) {
    const AttributeDefinition& definition = *type.definitions[d];
    std::string base = Utf8OfCodePage(definition.name);
    // A nameless attribute is named by its place, from 1: "attr1" for the first definition.
    if (base.empty()) base = "attr" + std::to_string(d + 1);
    std::string name = base;
    // Names are compared in lower case, so "Pole" and "POLE" clash and the second becomes
    // "POLE_2".
    for (int k = 2; used.count(LowerText(name)) != 0; ++k) {
      std::string suffix = "_" + std::to_string(k);
      // Only a name that gets a number is cut, to leave room for it: a second "Description"
      // becomes "Descript_2", and from _10 on one character less of the base is kept.
      name = base.substr(0, base.size() + suffix.size() > 10 ? 10 - suffix.size() : base.size()) + suffix;
    }
    used.insert(LowerText(name));
    std::string alias = Utf8OfCodePage(definition.name);
    OGRFieldType fieldType = OFTString;
    switch (definition.Kind()) {
      case kAttributeMenu:
        alias += " (menu item)";
        break;
      case kAttributeNumeric: {
        const auto& numeric = static_cast<const NumericAttributeDefinition&>(definition);
        fieldType = OFTReal;
        alias += " (number, " + std::to_string(numeric.decimals) + " decimals)";
        break;
      }
      default:
        alias += " (text)";
        break;
    }
    fields.push_back({name, fieldType, alias});
  }
  return fields;
}

LayerKind KindOf(const FeatureTypeRecord& type) {
  // The grid test comes first: a grid type is a point layer whatever its geometryKind says.
  if (type.IsGrid() || type.geometryKind == kFeaturePoint) return LayerKind::kPoint;
  if (type.geometryKind == kFeatureLine) return LayerKind::kLine;
  if (type.geometryKind == kFeatureArea) return LayerKind::kArea;
  return LayerKind::kUnknown;
}

bool MakeGeometry(LayerKind kind, const ExportedFeature& feature, std::unique_ptr<OGRGeometry>& out,
                  const LineGeometryRecord*& measured) {
  out.reset();
  measured = nullptr;
  const GeometryRecord* geometry = feature.entry->geometry.get();
  // A feature without geometry is no error: true with `out` null, unlike one that does not fit its
  // layer.
  if (geometry == nullptr) return true;
  if (kind == LayerKind::kPoint) {
    // Both the kind and the type code must match before the cast to VertexRecord.
    if (geometry->Kind() != kGeometryPoint || geometry->TypeCode() != kJobRecordVertex) return false;
    const auto& vertex = static_cast<const VertexRecord&>(*geometry);
    LonLat at{VertexLongitudeDegrees(vertex.x), VertexLatitudeDegrees(vertex.y)};
    if (feature.pointOffset) {
      at = OffsetPosition(at, feature.pointOffset->direction, feature.pointOffset->horizontal);
    }
    out = std::make_unique<OGRPoint>(at.lon, at.lat);
    return true;
  }
  std::vector<LonLat> vertices;
  if (!LineVertices(*geometry, vertices, measured)) return false;
  // The ring is closed before the offset is applied, so OffsetLine gets the closing side as well:
  // A B C becomes A B C A.
  if (kind == LayerKind::kArea && !vertices.empty() && !(vertices.front() == vertices.back())) {
    vertices.push_back(vertices.front());
  }
  if (feature.lineOffset) {
    vertices = OffsetLine(vertices, feature.lineOffset->side == LineOffsetRecord::kRight,
                          feature.lineOffset->horizontal);
  }
  auto line = std::make_unique<OGRLineString>();
  auto ring = std::make_unique<OGRLinearRing>();
  for (const LonLat& v : vertices) {
    if (kind == LayerKind::kArea) ring->addPoint(v.lon, v.lat);
    else line->addPoint(v.lon, v.lat);
  }
  if (kind == LayerKind::kArea) {
    auto polygon = std::make_unique<OGRPolygon>();
    // The polygon takes ownership of the ring, hence the release; otherwise it would be freed
    // twice.
    polygon->addRingDirectly(ring.release());
    out = std::move(polygon);
  } else {
    out = std::move(line);
  }
  return true;
}

const char* FixModeName(FixMode mode) {
  switch (mode) {
    case FixMode::kDifferential: return "differential";
    case FixMode::kSbas: return "SBAS";
    // A mode not listed above counts as the weakest fix.
    default: return "autonomous";
  }
}

void SetGpsTime(OGRFeature& row, int field, bool dateTime, uint16_t week, double seconds) {
  int year, month, day, hours, minutes;
  double second;
  GpsTimeToCalendar(int16_t(week), seconds, year, month, day, hours, minutes, second);
  if (dateTime) {
    // The last argument, 0, tells OGR that the time zone is unknown, as GPS time is not UTC.
    row.SetField(field, year, month, day, hours, minutes, float(second), 0);
    return;
  }
  char text[40];
  // Seconds are padded to two digits before the point: 5.25 is written "05.250".
  snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%06.3f", year, month, day, hours, minutes, second);
  row.SetField(field, text);
}

void SetHiddenValue(OGRFeature& row, int field, const std::string& text) {
  OGRFieldType type = row.GetFieldDefnRef(field)->GetType();
  if (type == OFTBinary) {
    std::vector<unsigned char> bytes = FromHex(text);
    row.SetField(field, int(bytes.size()), bytes.data());
    return;
  }
  size_t colon = text.find(':');
  // Only a list field is split at the colon; a text such as "10:20" on a string field is set
  // whole.
  if (colon == std::string::npos ||
      (type != OFTIntegerList && type != OFTInteger64List && type != OFTRealList && type != OFTStringList)) {
    row.SetField(field, text.c_str());
    return;
  }
  std::vector<std::string> items;
  std::string rest = text.substr(colon + 1);
  const int count = std::atoi(text.substr(0, colon).c_str());
  // The count only tells an empty list ("0:") from one with items; how many items are set comes
  // from the split.
  if (count > 0) {
    for (std::string_view item : SplitFields(rest, ',')) items.emplace_back(item);
  }
  if (type == OFTStringList) {
    CPLStringList list;
    // Unescaped only after the split, so an escaped comma does not divide an item: "2:a%2Cb,c"
    // gives "a,b" and "c".
    for (const std::string& item : items) list.AddString(ListItemText(item).c_str());
    row.SetField(field, list.List());
  } else if (type == OFTRealList) {
    std::vector<double> values;
    // CPLAtof reads a decimal point whatever the process's locale is.
    for (const std::string& item : items) values.push_back(CPLAtof(item.c_str()));
    row.SetField(field, int(values.size()), values.data());
  } else if (type == OFTIntegerList) {
    // An empty list is a list, not a null: OGR's 64-bit setter leaves an
    // integer list unset when it has no items, the 32-bit one sets it.
    std::vector<int> values;
    for (const std::string& item : items) values.push_back(std::atoi(item.c_str()));
    const int none = 0;
    // An empty vector's data() may be null, so `none` gives the setter a valid address to go with
    // the count of 0.
    row.SetField(field, int(values.size()), values.empty() ? &none : values.data());
  } else {
    std::vector<GIntBig> values;
    for (const std::string& item : items) values.push_back(std::strtoll(item.c_str(), nullptr, 10));
    const GIntBig none = 0;
    row.SetField(field, int(values.size()), values.empty() ? &none : values.data());
  }
}

}  // namespace ostrel::desktop
