#include "desktop/export/ogr_job_writer.h"

#include <cctype>
#include <memory>
#include <set>
#include <system_error>
#include <unistd.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "desktop/export/feature_offsets.h"
#include "frame/base/gps_time.h"
#include "gis/job/attribute_values.h"
#include "gis/job/feature_type_records.h"
#include "gis/job/geometry_records.h"
#include "gis/job/vertex_conversion.h"
#include "platform/charset/charset.h"

namespace ostrel::desktop {
namespace {

struct FormatFacts {
  ExportFormat format;
  const char* name;       // as --format takes it
  const char* driver;     // GDAL's driver
  const char* extension;  // of the file, or of each file in the folder
  bool folder;
};

constexpr FormatFacts kFormats[] = {
    {ExportFormat::kGpkg, "GPKG", "GPKG", ".gpkg", false},
    {ExportFormat::kGeoJson, "GeoJSON", "GeoJSON", ".geojson", true},
    {ExportFormat::kShapefile, "ESRI Shapefile", "ESRI Shapefile", ".shp", true},
    {ExportFormat::kCsv, "CSV", "CSV", ".csv", true},
    {ExportFormat::kKml, "KML", "KML", ".kml", false},
};

const FormatFacts& FactsOf(ExportFormat format) {
  for (const FormatFacts& facts : kFormats) {
    if (facts.format == format) return facts;
  }
  return kFormats[0];
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The job's texts are the device's Windows-1252; the formats take UTF-8.
// A byte Windows-1252 leaves undefined is read as Latin-1.
std::string ToUtf8(std::string_view text) {
  if (auto converted = charset::ConvertCharset("UTF-8", "CP1252", text)) return *converted;
  if (auto converted = charset::ConvertCharset("UTF-8", "ISO-8859-1", text)) return *converted;
  return std::string(text);
}

// The GDAL error handler is quiet while the export runs: its last message
// becomes the export's error.
class QuietGdalErrors {
 public:
  QuietGdalErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
  }
  ~QuietGdalErrors() { CPLPopErrorHandler(); }
  static std::string Last(const std::string& what) {
    std::string message = CPLGetLastErrorMsg();
    return message.empty() ? what : what + ": " + message;
  }
};

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

enum class LayerKind { kPoint, kLine, kArea, kUnknown };

LayerKind KindOf(const FeatureTypeRecord& type) {
  if (type.IsGrid() || type.geometryKind == kFeaturePoint) return LayerKind::kPoint;
  if (type.geometryKind == kFeatureLine) return LayerKind::kLine;
  if (type.geometryKind == kFeatureArea) return LayerKind::kArea;
  return LayerKind::kUnknown;
}

// The fields every layer has, before the attributes.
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
  if (!point) fields.push_back({"length_m", OFTReal, "Length (m)"});
  if (kind == LayerKind::kArea) fields.push_back({"area_m2", OFTReal, "Area (m2)"});
  return fields;
}

// The attribute fields of a type: the attribute's name, made unique among
// the layer's fields (a number added, within the ten characters a
// shapefile's field name holds).
std::vector<FieldPlan> AttributeFields(const FeatureTypeRecord& type, std::set<std::string>& used) {
  std::vector<FieldPlan> fields;
  for (uint16_t d = 0; d < type.definitions.Count(); ++d) {
    const AttributeDefinition& definition = *type.definitions[d];
    std::string base = ToUtf8(definition.name);
    if (base.empty()) base = "attr" + std::to_string(d + 1);
    std::string name = base;
    for (int k = 2; used.count(Lower(name)) != 0; ++k) {
      std::string suffix = "_" + std::to_string(k);
      name = base.substr(0, base.size() + suffix.size() > 10 ? 10 - suffix.size() : base.size()) + suffix;
    }
    used.insert(Lower(name));
    std::string alias = ToUtf8(definition.name);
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

std::vector<LonLat> PartVertices(const GeometryRecord& part) {
  std::vector<LonLat> out;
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
    size_t from = !out.empty() && !vertices.empty() && vertices.front() == out.back() ? 1 : 0;
    out.insert(out.end(), vertices.begin() + ptrdiff_t(from), vertices.end());
    last = static_cast<const LineGeometryRecord*>(&part);
    return true;
  };
  if (geometry.Kind() == kGeometryMultiPart) {
    for (const auto& part : static_cast<const MultiPartGeometry&>(geometry).parts) {
      if (!part || !add(*part)) return false;
    }
    return last != nullptr;
  }
  return add(geometry);
}

// The feature's geometry with its offset applied; null when it has none.
// False when it does not fit the layer's kind.
bool MakeGeometry(LayerKind kind, const ExportedFeature& feature, std::unique_ptr<OGRGeometry>& out,
                  const LineGeometryRecord*& measured) {
  out.reset();
  measured = nullptr;
  const GeometryRecord* geometry = feature.entry->geometry.get();
  if (geometry == nullptr) return true;
  if (kind == LayerKind::kPoint) {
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
    default: return "autonomous";
  }
}

void SetTime(OGRFeature& row, int field, bool dateTime, uint16_t week, double seconds) {
  int year, month, day, hours, minutes;
  double second;
  GpsTimeToCalendar(int16_t(week), seconds, year, month, day, hours, minutes, second);
  if (dateTime) {
    row.SetField(field, year, month, day, hours, minutes, float(second), 0);
    return;
  }
  char text[40];
  snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%06.3f", year, month, day, hours, minutes, second);
  row.SetField(field, text);
}

bool DriverTakes(GDALDriver& driver, const char* item, const char* what) {
  const char* list = driver.GetMetadataItem(item);
  if (list == nullptr) return false;
  std::string all = std::string(" ") + list + " ";
  return all.find(std::string(" ") + what + " ") != std::string::npos;
}

class LayerWriter {
 public:
  LayerWriter(GDALDriver& driver, const FormatFacts& facts, const ExportedJob& job)
      : driver_(driver), facts_(facts), job_(job) {
    srs_.importFromEPSG(4326);
    srs_.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    dateTime_ = DriverTakes(driver, GDAL_DMD_CREATIONFIELDDATATYPES, "DateTime");
  }

  // One layer of a feature type, in the dataset given.
  bool Write(GDALDataset& dataset, uint16_t typeIndex, const std::string& name, ExportReport& report,
             std::string& error) {
    const JobDocument& document = job_.Document();
    const FeatureTypeRecord& type = *document.featureTypes[typeIndex];
    const LayerKind kind = KindOf(type);
    const std::string typeName = ToUtf8(type.name);
    OGRwkbGeometryType geometryType =
        kind == LayerKind::kPoint ? wkbPoint : kind == LayerKind::kLine ? wkbLineString : wkbPolygon;
    const std::string jobName = ToUtf8(document.name);
    const std::string note = "Feature type \"" + typeName + "\" of job \"" + jobName +
                             "\". Coordinates: WGS 84 (EPSG:4326), from the job's own WGS 84 "
                             "latitude and longitude in steps of 0.00001 degree; offsets applied.";
    std::vector<std::string> options;
    if (facts_.format == ExportFormat::kCsv) {
      options = {"GEOMETRY=AS_WKT", "CREATE_CSVT=YES"};
    } else if (facts_.format == ExportFormat::kGeoJson) {
      options = {"COORDINATE_PRECISION=10"};
    } else if (facts_.format == ExportFormat::kGpkg) {
      options = {"DESCRIPTION=" + note};
    } else if (facts_.format == ExportFormat::kShapefile) {
      options = {"ENCODING=UTF-8"};
    }
    std::vector<char*> optionList;
    for (std::string& option : options) optionList.push_back(option.data());
    optionList.push_back(nullptr);
    OGRLayer* layer = dataset.CreateLayer(name.c_str(), &srs_, geometryType, optionList.data());
    if (layer == nullptr) {
      error = QuietGdalErrors::Last("cannot make the layer " + name);
      return false;
    }
    layer->SetMetadataItem("OSTREL_JOB", jobName.c_str());
    layer->SetMetadataItem("OSTREL_FEATURE_TYPE", typeName.c_str());
    layer->SetMetadataItem("OSTREL_JOB_COORDINATES",
                           "WGS 84 geographic latitude and longitude, stored in steps of 0.00001 degree");
    if (type.IsGrid()) {
      const auto& grid = static_cast<const GridFeatureTypeRecord&>(type);
      std::string text = std::to_string(grid.columns) + " columns, " + std::to_string(grid.rows) +
                         " rows, spacing " + std::to_string(grid.spacing) + " m, rotation " +
                         std::to_string(grid.rotation) + " degrees";
      layer->SetMetadataItem("OSTREL_GRID", text.c_str());
    }

    std::vector<FieldPlan> fields = CommonFields(kind, dateTime_);
    std::set<std::string> used;
    for (const FieldPlan& field : fields) used.insert(Lower(field.name));
    const size_t firstAttribute = fields.size();
    for (FieldPlan& field : AttributeFields(type, used)) fields.push_back(std::move(field));
    // Where each field landed: a driver may keep fields of its own (KML's
    // name and description come first, and take an attribute of that name).
    std::vector<int> at;
    for (const FieldPlan& field : fields) {
      OGRFieldDefn definition(field.name.c_str(), field.type);
      definition.SetAlternativeName(field.alias.c_str());
      OGRFeatureDefn* layout = layer->GetLayerDefn();
      int before = layout->GetFieldCount();
      if (layer->CreateField(&definition) != OGRERR_NONE) {
        error = QuietGdalErrors::Last("cannot make the field " + field.name + " of " + name);
        return false;
      }
      int index = layout->GetFieldCount() > before ? layout->GetFieldCount() - 1
                                                   : layout->GetFieldIndex(field.name.c_str());
      if (index < 0) {
        error = "cannot make the field " + field.name + " of " + name;
        return false;
      }
      at.push_back(index);
    }

    const char* kindName = type.IsGrid() ? "grid points"
                           : kind == LayerKind::kPoint ? "points"
                           : kind == LayerKind::kLine  ? "lines"
                                                       : "areas";
    ExportedLayer written{name, typeName, kindName, 0};
    for (const ExportedFeature& feature : job_.Features()) {
      if (feature.entry->TypeIndex() != typeIndex) continue;
      std::unique_ptr<OGRGeometry> geometry;
      const LineGeometryRecord* measured = nullptr;
      if (!MakeGeometry(kind, feature, geometry, measured)) {
        ++report.leftOut;
        continue;
      }
      std::unique_ptr<OGRFeature> row(OGRFeature::CreateFeature(layer->GetLayerDefn()));
      row->SetField(at[kEntryField], int(feature.entry - &document.entries[0]));
      if (feature.parent >= 0) row->SetField(at[kParentField], feature.parent);
      row->SetField(at[kRevisitedField], feature.entry->IsRevisited() ? 1 : 0);
      const PositionSummary& positions = feature.positions;
      if (positions.count > 0) {
        SetTime(*row, at[kTimeField], dateTime_, positions.firstWeek, positions.firstSeconds);
        row->SetField(at[kPdopField], positions.highestPdop);
        row->SetField(at[kSatellitesField], positions.fewestSatellites);
        row->SetField(at[kFixField], FixModeName(positions.weakestFix));
      } else if (feature.loggingStart) {
        SetTime(*row, at[kTimeField], dateTime_, feature.loggingStart->first, feature.loggingStart->second);
      }
      row->SetField(at[kPositionsField], positions.count);
      if (kind == LayerKind::kPoint && feature.pointOffset) {
        row->SetField(at[kOffsetDirectionField], feature.pointOffset->direction);
        row->SetField(at[kOffsetHorizontalField], feature.pointOffset->horizontal);
        row->SetField(at[kOffsetVerticalField], feature.pointOffset->vertical);
      } else if (kind != LayerKind::kPoint && feature.lineOffset) {
        row->SetField(at[kOffsetDirectionField],
                      feature.lineOffset->side == LineOffsetRecord::kRight ? "Right" : "Left");
        row->SetField(at[kOffsetHorizontalField], feature.lineOffset->horizontal);
        row->SetField(at[kOffsetVerticalField], feature.lineOffset->vertical);
      }
      if (measured != nullptr) {
        row->SetField(at[kLengthField], measured->length);
        if (kind == LayerKind::kArea && measured->Kind() == kGeometryArea) {
          row->SetField(at[kAreaField], static_cast<const AreaGeometryRecord*>(measured)->area);
        }
      }
      for (size_t d = 0; d < feature.values.size() && firstAttribute + d < fields.size(); ++d) {
        const auto& value = feature.values[d];
        int field = at[firstAttribute + d];
        if (!value) {
          row->SetFieldNull(field);
        } else if (const double* number = std::get_if<double>(&*value)) {
          row->SetField(field, *number);
        } else {
          row->SetField(field, ToUtf8(std::get<std::string>(*value)).c_str());
        }
      }
      // Null, not unset: a format that leaves unset fields out (GeoJSON)
      // keeps the field.
      for (int field = 0; field < row->GetFieldCount(); ++field) {
        if (!row->IsFieldSet(field)) row->SetFieldNull(field);
      }
      if (geometry) row->SetGeometryDirectly(geometry.release());
      if (layer->CreateFeature(row.get()) != OGRERR_NONE) {
        error = QuietGdalErrors::Last("cannot write a feature of " + name);
        return false;
      }
      ++written.features;
    }
    report.layers.push_back(std::move(written));
    return true;
  }

 private:
  GDALDriver& driver_;
  const FormatFacts& facts_;
  const ExportedJob& job_;
  OGRSpatialReference srs_;
  bool dateTime_ = false;
};

DatasetPtr CreateDataset(GDALDriver& driver, const std::filesystem::path& path, std::string& error) {
  DatasetPtr dataset(driver.Create(path.string().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  if (!dataset) error = QuietGdalErrors::Last("cannot create " + path.string());
  return dataset;
}

// Closes a dataset; false when GDAL reported a failure while it wrote.
bool CloseDataset(DatasetPtr& dataset, std::string& error) {
  CPLErrorReset();
  dataset.reset();
  if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
    error = QuietGdalErrors::Last("cannot finish the output");
    return false;
  }
  return true;
}

// Puts the finished output in place of OUT: a file is renamed over it; a
// folder takes the old one's place, which is removed after.
bool PutInPlace(const std::filesystem::path& part, const std::filesystem::path& out, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(out, ec) != std::filesystem::is_directory(part, ec) &&
      std::filesystem::exists(out, ec)) {
    error = out.string() + " exists and is " +
            (std::filesystem::is_directory(out, ec) ? "a folder" : "not a folder") + ": not replaced";
    return false;
  }
  if (!std::filesystem::is_directory(part, ec)) {
    std::filesystem::rename(part, out, ec);
  } else {
    std::filesystem::path old = part;
    old += ".old";
    bool hadOld = std::filesystem::exists(out, ec);
    if (hadOld) std::filesystem::rename(out, old, ec);
    if (!ec) std::filesystem::rename(part, out, ec);
    if (ec && hadOld) {
      std::error_code back;
      std::filesystem::rename(old, out, back);
    }
    if (!ec && hadOld) std::filesystem::remove_all(old, ec);
    ec.clear();
  }
  if (ec) {
    error = "cannot put " + out.string() + " in place: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
  for (const FormatFacts& facts : kFormats) {
    if (SameNoCase(name, facts.name)) return facts.format;
  }
  if (SameNoCase(name, "Shapefile")) return ExportFormat::kShapefile;
  return std::nullopt;
}

ExportFormat ExportFormatOfPath(const std::filesystem::path& out) {
  std::string extension = Lower(out.extension().string());
  if (extension == ".json") return ExportFormat::kGeoJson;
  for (const FormatFacts& facts : kFormats) {
    if (extension == facts.extension) return facts.format;
  }
  return ExportFormat::kGpkg;
}

const char* ExportFormatName(ExportFormat format) { return FactsOf(format).name; }

bool ExportFormatIsFolder(ExportFormat format) { return FactsOf(format).folder; }

std::vector<std::string> ExportLayerNames(const JobDocument& document) {
  std::vector<std::string> names;
  std::set<std::string> used;
  for (uint16_t t = 0; t < document.featureTypes.Count(); ++t) {
    std::string base;
    for (char c : std::string_view(document.featureTypes[t]->name)) {
      bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
      base += plain && static_cast<unsigned char>(c) < 0x80 ? c : '_';
    }
    if (base.empty()) base = "type" + std::to_string(t + 1);
    std::string name = base;
    for (int k = 2; used.count(Lower(name)) != 0; ++k) name = base + "_" + std::to_string(k);
    used.insert(Lower(name));
    names.push_back(name);
  }
  return names;
}

bool WriteJobExport(const ExportedJob& job, const std::filesystem::path& out, ExportFormat format,
                    ExportReport& report, std::string& error) {
  report = ExportReport{};
  const FormatFacts& facts = FactsOf(format);
  GDALAllRegister();
  QuietGdalErrors quiet;
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(facts.driver);
  if (driver == nullptr) {
    error = std::string("GDAL has no ") + facts.driver + " driver";
    return false;
  }
  // The output is made beside OUT under a name of its own.
  std::filesystem::path directory = out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path();
  std::filesystem::path part =
      directory / ("." + out.filename().string() + ".part" + std::to_string(getpid()));
  if (!facts.folder) part += facts.extension;  // the drivers go by the extension
  std::error_code ec;
  std::filesystem::remove_all(part, ec);
  auto fail = [&]() {
    std::error_code ignored;
    std::filesystem::remove_all(part, ignored);
    report = ExportReport{};
    return false;
  };

  const JobDocument& document = job.Document();
  const std::vector<std::string> names = ExportLayerNames(document);
  LayerWriter writer(*driver, facts, job);
  DatasetPtr dataset;
  bool inTransaction = false;
  if (facts.folder) {
    if (!std::filesystem::create_directory(part, ec)) {
      error = "cannot make " + part.string() + ": " + ec.message();
      return fail();
    }
  } else {
    dataset = CreateDataset(*driver, part, error);
    if (!dataset) return fail();
    inTransaction = dataset->StartTransaction() == OGRERR_NONE;
  }
  for (uint16_t t = 0; t < document.featureTypes.Count(); ++t) {
    if (KindOf(*document.featureTypes[t]) == LayerKind::kUnknown) {
      for (const ExportedFeature& feature : job.Features()) {
        if (feature.entry->TypeIndex() == t) ++report.leftOut;
      }
      continue;
    }
    if (facts.folder) {
      DatasetPtr file = CreateDataset(*driver, part / (names[t] + facts.extension), error);
      if (!file || !writer.Write(*file, t, names[t], report, error) || !CloseDataset(file, error)) {
        return fail();
      }
    } else if (!writer.Write(*dataset, t, names[t], report, error)) {
      return fail();
    }
  }
  if (dataset) {
    if (inTransaction && dataset->CommitTransaction() != OGRERR_NONE) {
      error = QuietGdalErrors::Last("cannot write " + out.string());
      return fail();
    }
    if (!CloseDataset(dataset, error)) return fail();
  }
  if (!PutInPlace(part, out, error)) return fail();
  return true;
}

}  // namespace ostrel::desktop
