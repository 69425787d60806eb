#include "desktop/export/ogr_job_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <tuple>
#include <sys/statvfs.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "desktop/common/code_page_names.h"
#include "desktop/common/gdal_scope.h"
#include "desktop/export/export_output.h"
#include "desktop/export/ogr_domains.h"
#include "desktop/export/ogr_rows.h"
#include "desktop/export/typed_dates.h"
#include "desktop/common/part_files.h"
#include "desktop/common/tool_command_line.h"
#include "gis/job/attribute_values.h"
#include "gis/job/feature_type_records.h"
#include "gis/job/geometry_records.h"

namespace ostrel::desktop {
namespace {

struct FormatFacts {
  ExportFormat format;
  const char* name;       // as --format takes it
  const char* driver;     // GDAL's driver
  const char* extension;  // of the file, or of each file in the folder
  bool folder;
  // The files the driver writes beside a layer's file, by extension.
  std::initializer_list<const char*> sidecars;
  // The driver writes text without telling a failed write (a full disk, the
  // file size limit): the file is read back and its features counted.
  bool readBack = false;
};

const FormatFacts kFormats[] = {
    {ExportFormat::kGpkg, "GPKG", "GPKG", ".gpkg", false, {}},
    {ExportFormat::kGeoJson, "GeoJSON", "GeoJSON", ".geojson", true, {}, true},
    {ExportFormat::kShapefile, "ESRI Shapefile", "ESRI Shapefile", ".shp", true, {".shx", ".dbf", ".prj", ".cpg"}},
    {ExportFormat::kCsv, "CSV", "CSV", ".csv", true, {".csvt", ".prj"}, true},
    {ExportFormat::kKml, "KML", "KML", ".kml", false, {}, true},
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

// A length or area the device measured (0 where it did not).
bool IsMeasured(double value) { return std::isfinite(value) && value != 0.0; }

bool DriverTakes(GDALDriver& driver, const char* item, const char* what) {
  const char* list = driver.GetMetadataItem(item);
  if (list == nullptr) return false;
  std::string all = std::string(" ") + list + " ";
  return all.find(std::string(" ") + what + " ") != std::string::npos;
}

// Where each field of a layer landed, by role: the common fields (by
// CommonField), the attributes (by definition), and for a layer that came
// from job_import the source's fields (by their index) and the marks of
// the round trip.
struct FieldSlots {
  std::vector<int> common;
  std::vector<int> attributes;
  std::vector<int> source;
  int sourceFid = -1;
  int changed = -1;
};

class LayerWriter {
 public:
  LayerWriter(GDALDriver& driver, const FormatFacts& facts, const ExportedJob& job, const OutputNames& names)
      : driver_(driver), facts_(facts), job_(job), names_(names) {
    srs_.importFromEPSG(4326);
    srs_.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    dateTime_ = DriverTakes(driver, GDAL_DMD_CREATIONFIELDDATATYPES, "DateTime");
  }

  // One layer of a feature type, in the dataset given: for a type that
  // came from job_import, in its source layer's shape.
  bool Write(GDALDataset& dataset, uint16_t typeIndex, const std::string& name, ExportReport& report,
             std::string& error) {
    const FeatureTypeRecord& type = *job_.Document().featureTypes[typeIndex];
    origin_ = job_.Origin() ? job_.Origin()->LayerOfType(typeIndex) : nullptr;
    report_ = &report;
    kind_ = KindOf(type);
    OGRLayer* layer = CreateLayer(dataset, type, name, error);
    FieldSlots slots;
    if (layer == nullptr || !CreateFields(dataset, *layer, type, name, slots, report, error)) return false;
    toSource_.reset();
    if (origin_ != nullptr && layer->GetSpatialRef() != nullptr && !origin_->srsWkt.empty()) {
      toSource_.reset(OGRCreateCoordinateTransformation(&srs_, layer->GetSpatialRef()));
    }
    const char* kindName = type.IsGrid() ? "grid point"
                           : kind_ == LayerKind::kPoint ? "point"
                           : kind_ == LayerKind::kLine  ? "line"
                                                        : "area";
    ExportedLayer written{name, Utf8OfCodePage(type.name), kindName, 0};
    // A layer's carried features first, with their source fids: the new
    // ones after them take fids of their own.
    for (int pass = 0; pass < 2; ++pass) {
      for (const ExportedFeature& feature : job_.Features()) {
        if (feature.entry->TypeIndex() != typeIndex) continue;
        if (origin_ != nullptr && feature.origin.carried != (pass == 0)) continue;
        if (!WriteRow(*layer, type, feature, slots, name, written, report, error)) return false;
      }
      if (origin_ == nullptr) break;
    }
    report.layers.push_back(std::move(written));
    return true;
  }

 private:
  // What the layer's coordinates are: WGS 84 as the job holds them, or
  // the source layer's own system that an imported layer is written in.
  std::string CoordinatesNote() const {
    static const std::string kJobs = "the job's own WGS 84 latitude and longitude in steps of 0.00001 degree";
    OGRSpatialReference source;
    if (origin_ == nullptr || origin_->srsWkt.empty() || source.importFromWkt(origin_->srsWkt.c_str()) != OGRERR_NONE) {
      return "Coordinates: WGS 84 (EPSG:4326), from " + kJobs + "; offsets applied.";
    }
    std::string name = source.GetName() != nullptr ? source.GetName() : "";
    if (name.empty() || name == "unknown") name = "the source layer's coordinate system";
    const char* authority = source.GetAuthorityName(nullptr);
    const char* code = source.GetAuthorityCode(nullptr);
    if (authority != nullptr && code != nullptr) name += std::string(" (") + authority + ":" + code + ")";
    return "Coordinates: " + name + ", the source layer's own: a feature the field left as it was keeps the "
           "source's geometry; one logged or moved in the field is turned into it from " + kJobs +
           "; offsets applied.";
  }

  std::vector<std::string> LayerOptions(const FeatureTypeRecord& type) const {
    const std::string note = "Feature type \"" + Utf8OfCodePage(type.name) + "\" of job \"" +
                             Utf8OfCodePage(job_.Document().name) + "\". " + CoordinatesNote();
    std::vector<std::string> options;
    if (facts_.format == ExportFormat::kCsv) {
      options = {"GEOMETRY=AS_WKT", "CREATE_CSVT=YES"};
    } else if (facts_.format == ExportFormat::kGeoJson) {
      options = {"COORDINATE_PRECISION=10"};
    } else if (facts_.format == ExportFormat::kGpkg) {
      options = {"DESCRIPTION=" + note};
      if (origin_ != nullptr && !origin_->fidColumn.empty()) options.push_back("FID=" + origin_->fidColumn);
    } else if (facts_.format == ExportFormat::kShapefile) {
      options = {"ENCODING=UTF-8"};
    }
    return options;
  }

  OGRLayer* CreateLayer(GDALDataset& dataset, const FeatureTypeRecord& type, const std::string& name,
                        std::string& error) {
    std::vector<std::string> options = LayerOptions(type);
    std::vector<char*> optionList;
    for (std::string& option : options) optionList.push_back(option.data());
    optionList.push_back(nullptr);
    OGRwkbGeometryType geometryType =
        kind_ == LayerKind::kPoint ? wkbPoint : kind_ == LayerKind::kLine ? wkbLineString : wkbPolygon;
    OGRSpatialReference sourceSrs;
    OGRSpatialReference* srs = &srs_;
    if (origin_ != nullptr) {
      geometryType = OGRwkbGeometryType(origin_->geometryType);
      if (!origin_->srsWkt.empty() && sourceSrs.importFromWkt(origin_->srsWkt.c_str()) == OGRERR_NONE) {
        sourceSrs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        srs = &sourceSrs;
      }
    }
    OGRLayer* layer = dataset.CreateLayer(name.c_str(), srs, geometryType, optionList.data());
    if (layer == nullptr) {
      error = names_.Failure("the layer " + name);
      return nullptr;
    }
    layer->SetMetadataItem("OSTREL_JOB", Utf8OfCodePage(job_.Document().name).c_str());
    layer->SetMetadataItem("OSTREL_FEATURE_TYPE", Utf8OfCodePage(type.name).c_str());
    layer->SetMetadataItem("OSTREL_JOB_COORDINATES",
                           "WGS 84 geographic latitude and longitude, stored in steps of 0.00001 degree");
    if (origin_ != nullptr) {
      layer->SetMetadataItem("OSTREL_SOURCE_LAYER", origin_->name.c_str());
    }
    if (type.IsGrid()) {
      const auto& grid = static_cast<const GridFeatureTypeRecord&>(type);
      std::string text = std::to_string(grid.columns) + " columns, " + std::to_string(grid.rows) +
                         " rows, spacing " + std::to_string(grid.spacing) + " m, rotation " +
                         std::to_string(grid.rotation) + " degrees";
      layer->SetMetadataItem("OSTREL_GRID", text.c_str());
    }
    return layer;
  }

  // Adds a field; its index in the layer (a driver may keep fields of its
  // own: KML's name and description come first, and take an attribute of
  // that name), or -1 with the error.
  int AddField(OGRLayer& layer, OGRFieldDefn& definition, const std::string& name, std::string& error) {
    OGRFeatureDefn* layout = layer.GetLayerDefn();
    int before = layout->GetFieldCount();
    if (layer.CreateField(&definition) != OGRERR_NONE) {
      error = names_.Failure("the field " + std::string(definition.GetNameRef()) + " of " + name);
      return -1;
    }
    int index = layout->GetFieldCount() > before ? layout->GetFieldCount() - 1
                                                 : layout->GetFieldIndex(definition.GetNameRef());
    if (index < 0) error = "cannot write " + names_.out.string() + " (the field " + definition.GetNameRef() + " of " + name + ")";
    return index;
  }

  // The source's fields as they were (nullable, so that a feature logged
  // in the field may leave one empty), then the round trip's marks.
  bool CreateSourceFields(GDALDataset& dataset, OGRLayer& layer, const std::string& name, FieldSlots& slots,
                          std::set<std::string>& used, ExportReport& report, std::string& error) {
    for (const OriginField& field : origin_->fields) {
      if (field.carried == OriginCarried::kDriverDefault) {
        slots.source.push_back(-1);  // the driver's own, left at its default
        continue;
      }
      OGRFieldDefn definition(field.name.c_str(), OGRFieldType(field.ogrType));
      definition.SetSubType(OGRFieldSubType(field.ogrSubType));
      definition.SetWidth(field.width);
      definition.SetPrecision(field.precision);
      if (!field.defaultValue.empty()) definition.SetDefault(field.defaultValue.c_str());
      AddFieldDomain(driver_, dataset, field);
      if (!field.domainName.empty() && dataset.GetFieldDomain(field.domainName) != nullptr) {
        definition.SetDomainName(field.domainName);
      } else if (!field.domainName.empty()) {
        report.notes.push_back("layer " + name + ": the field \"" + field.name + "\" loses its domain \"" +
                               field.domainName + "\"" + FieldDomainWhat(field) + " (" + ExportFormatName(facts_.format) +
                               " keeps no domains)");
      }
      int index = AddField(layer, definition, name, error);
      if (index < 0) return false;
      slots.source.push_back(index);
      used.insert(LowerText(field.name));
    }
    // A layer with a field of a mark's name keeps it as it is; the mark
    // takes another name, which the layer's description and the report
    // give (the merge's -where must use it).
    std::string marks[2];
    int m = 0;
    for (auto [mark, slot, type] : {std::tuple{"src_fid", &slots.sourceFid, OFTInteger64},
                                    std::tuple{"changed", &slots.changed, OFTInteger}}) {
      std::string base = mark, unique = base;
      for (int k = 2; used.count(LowerText(unique)) != 0; ++k) unique = base + "_" + std::to_string(k);
      used.insert(LowerText(unique));
      OGRFieldDefn definition(unique.c_str(), type);
      if ((*slot = AddField(layer, definition, name, error)) < 0) return false;
      marks[m++] = unique;
      if (unique != base) {
        report.notes.push_back("layer " + name + " has a field \"" + base + "\" of its own, written as it was: the mark \"" +
                               base + "\" is \"" + unique + "\" in this layer (merge with -where \"" + unique +
                               (base == "changed" ? " = 1\")" : " IS NOT NULL\")"));
      }
    }
    layer.SetMetadataItem("OSTREL_ROUND_TRIP",
                          (marks[0] + ": the feature's fid in the source (none: logged in the field); " + marks[1] +
                           ": 1 when the field changed a carried feature's values or geometry")
                              .c_str());
    return true;
  }

  bool CreateFields(GDALDataset& dataset, OGRLayer& layer, const FeatureTypeRecord& type, const std::string& name,
                    FieldSlots& slots, ExportReport& report, std::string& error) {
    std::set<std::string> used;
    if (origin_ != nullptr && !CreateSourceFields(dataset, layer, name, slots, used, report, error)) return false;
    std::vector<FieldPlan> common = CommonFields(kind_, dateTime_);
    for (FieldPlan& field : common) {
      std::string base = field.name;
      for (int k = 2; used.count(LowerText(field.name)) != 0; ++k) field.name = base + "_" + std::to_string(k);
      used.insert(LowerText(field.name));
    }
    std::vector<FieldPlan> attributes = origin_ != nullptr ? std::vector<FieldPlan>() : AttributeFields(type, used);
    for (auto [plans, into] : {std::pair{&common, &slots.common}, std::pair{&attributes, &slots.attributes}}) {
      for (const FieldPlan& field : *plans) {
        OGRFieldDefn definition(field.name.c_str(), field.type);
        definition.SetAlternativeName(field.alias.c_str());
        int index = AddField(layer, definition, name, error);
        if (index < 0) return false;
        into->push_back(index);
      }
    }
    return true;
  }

  void SetCommonFields(OGRFeature& row, const ExportedFeature& feature, const std::vector<int>& at,
                       const LineGeometryRecord* measured) const {
    const JobDocument& document = job_.Document();
    row.SetField(at[kEntryField], int(feature.entry - &document.entries[0]));
    if (feature.parent >= 0) row.SetField(at[kParentField], feature.parent);
    row.SetField(at[kRevisitedField], feature.entry->IsRevisited() ? 1 : 0);
    const PositionSummary& positions = feature.positions;
    if (positions.count > 0) {
      SetGpsTime(row, at[kTimeField], dateTime_, positions.firstWeek, positions.firstSeconds);
      row.SetField(at[kPdopField], positions.highestPdop);
      row.SetField(at[kSatellitesField], positions.fewestSatellites);
      row.SetField(at[kFixField], FixModeName(positions.weakestFix));
    } else if (feature.loggingStart) {
      SetGpsTime(row, at[kTimeField], dateTime_, feature.loggingStart->first, feature.loggingStart->second);
    }
    row.SetField(at[kPositionsField], positions.count);
    if (kind_ == LayerKind::kPoint && feature.pointOffset) {
      row.SetField(at[kOffsetDirectionField], feature.pointOffset->direction);
      row.SetField(at[kOffsetHorizontalField], feature.pointOffset->horizontal);
      row.SetField(at[kOffsetVerticalField], feature.pointOffset->vertical);
    } else if (kind_ != LayerKind::kPoint && feature.lineOffset) {
      row.SetField(at[kOffsetDirectionField], feature.lineOffset->side == LineOffsetRecord::kRight ? "Right" : "Left");
      row.SetField(at[kOffsetHorizontalField], feature.lineOffset->horizontal);
      row.SetField(at[kOffsetVerticalField], feature.lineOffset->vertical);
    }
    // The length and area as the logging screen shows them: their size,
    // whichever way the line or area was walked; none when not measured.
    if (measured != nullptr) {
      if (IsMeasured(measured->length)) row.SetField(at[kLengthField], std::fabs(measured->length));
      if (kind_ == LayerKind::kArea && measured->Kind() == kGeometryArea) {
        double area = static_cast<const AreaGeometryRecord*>(measured)->area;
        if (IsMeasured(area)) row.SetField(at[kAreaField], std::fabs(area));
      }
    }
  }

  static void SetCell(OGRFeature& row, int field, const std::optional<std::variant<std::string, double>>& value) {
    if (!value) {
      row.SetFieldNull(field);
    } else if (const double* number = std::get_if<double>(&*value)) {
      row.SetField(field, *number);
    } else {
      row.SetField(field, Utf8OfCodePage(std::get<std::string>(*value)).c_str());
    }
  }

  // A source field's value: unseen ones as carried, a value the field left
  // as imported as it was in the source (null, or the text the device's
  // code page could not hold), a menu item as its code.
  // `leaveUnset` gets the field when it is to take its default.
  void SetSourceValue(OGRFeature& row, int field, size_t index, const FeatureTypeRecord& type,
                      const ExportedFeature& feature, const std::string& name, std::vector<int>& leaveUnset) const {
    const OriginField& origin = origin_->fields[index];
    const FeatureOrigin& carried = feature.origin;
    if (origin.definition < 0) {
      auto hidden = carried.hiddenValues.find(int(index));
      if (hidden != carried.hiddenValues.end()) SetHiddenValue(row, field, hidden->second);
      else row.SetFieldNull(field);
      return;
    }
    const size_t d = size_t(origin.definition);
    if (d >= feature.values.size()) return row.SetFieldNull(field);
    const auto& value = feature.values[d];
    const bool asImported = carried.carried && d < feature.firstValues.size() && feature.firstValues[d] == value;
    const bool wasNull = std::find(carried.nullFields.begin(), carried.nullFields.end(), int(index)) !=
                         carried.nullFields.end();
    auto original = carried.originalTexts.find(int(index));
    if (!value || (asImported && wasNull)) return row.SetFieldNull(field);
    if (asImported && original != carried.originalTexts.end()) return row.SetField(field, original->second.c_str());
    if (!asImported && NothingEntered(*value, *type.definitions[uint16_t(d)])) {
      // A feature logged in the field takes the field's default where the
      // format keeps it (CURRENT_TIMESTAMP ...): left unset.
      if (!carried.carried && !origin.defaultValue.empty() && facts_.format == ExportFormat::kGpkg) {
        leaveUnset.push_back(field);
      }
      return row.SetFieldNull(field);
    }
    if (origin.carried == OriginCarried::kMenu) {
      const auto& menu = static_cast<const MenuAttributeDefinition&>(*type.definitions[uint16_t(d)]);
      const std::string* text = std::get_if<std::string>(&*value);
      for (uint16_t i = 0; text != nullptr && i < menu.items.Count() && i < origin.codes.size(); ++i) {
        if (menu.items[i] == *text) return row.SetField(field, origin.codes[i].c_str());
      }
      return row.SetFieldNull(field);
    }
    const double* number = std::get_if<double>(&*value);
    if (number != nullptr && (origin.ogrType == OFTInteger || origin.ogrType == OFTInteger64)) {
      return row.SetField(field, GIntBig(std::llround(*number)));
    }
    const std::string* text = std::get_if<std::string>(&*value);
    if (text != nullptr && !asImported && IsTemporal(origin.ogrType)) {
      return SetTypedTemporal(row, field, index, Utf8OfCodePage(*text), feature, name);
    }
    SetCell(row, field, value);
  }

  // The device has no null: a text left blank, or a number outside its
  // attribute's range (the definition's default, which no entry takes), is
  // what it keeps where nothing was entered.
  static bool NothingEntered(const std::variant<std::string, double>& value, const AttributeDefinition& definition) {
    if (const std::string* text = std::get_if<std::string>(&value)) {
      return text->find_first_not_of(' ') == std::string::npos;
    }
    const auto* numeric = dynamic_cast<const NumericAttributeDefinition*>(&definition);
    const double number = std::get<double>(value);
    return numeric != nullptr && (number < numeric->minimum || number > numeric->maximum);
  }

  static bool IsTemporal(int ogrType) { return ogrType == OFTDate || ogrType == OFTTime || ogrType == OFTDateTime; }

  // A date or time the crew typed, in the forms they may type it; blank:
  // none. One the export cannot read is listed, and the field keeps the
  // source's value (a feature logged in the field: none).
  void SetTypedTemporal(OGRFeature& row, int field, size_t index, const std::string& typed,
                        const ExportedFeature& feature, const std::string& name) const {
    const OriginField& origin = origin_->fields[index];
    const TemporalKind kind = origin.ogrType == OFTDate   ? TemporalKind::kDate
                              : origin.ogrType == OFTTime ? TemporalKind::kTime
                                                          : TemporalKind::kDateTime;
    if (std::optional<std::string> read = ReadTypedTemporal(kind, typed)) return row.SetField(field, read->c_str());
    const size_t d = size_t(origin.definition);
    const bool carried = feature.origin.carried && d < feature.firstValues.size();
    const bool wasNull = std::find(feature.origin.nullFields.begin(), feature.origin.nullFields.end(), int(index)) !=
                         feature.origin.nullFields.end();
    std::string where = carried && feature.origin.fid ? "the feature of src_fid " + std::to_string(*feature.origin.fid)
                                                      : "the feature of entry " +
                                                            std::to_string(feature.entry - &job_.Document().entries[0]);
    report_->notes.push_back("layer " + name + ", " + where + ": \"" + typed + "\" in the field \"" + origin.name +
                             "\" is no " + (kind == TemporalKind::kDate ? "date" : kind == TemporalKind::kTime ? "time" : "date and time") +
                             " the export reads (" + TypedTemporalForms(kind) + "); " +
                             (carried ? "the source's value is written" : "written empty"));
    if (carried && !wasNull) return SetCell(row, field, feature.firstValues[d]);
    row.SetFieldNull(field);
  }

  // The geometry a row gets: for a carried feature the field did not move,
  // the source's own; else the job's, in the layer's coordinates and shape.
  bool RowGeometry(const ExportedFeature& feature, OGRLayer& layer, std::unique_ptr<OGRGeometry>& geometry,
                   const LineGeometryRecord*& measured) const {
    if (!MakeGeometry(kind_, feature, geometry, measured)) return false;
    if (origin_ == nullptr) return true;
    if (feature.origin.carried && !feature.GeometryChanged()) {
      geometry.reset();
      std::vector<unsigned char> wkb = FromHex(feature.origin.wkbHex);
      OGRGeometry* original = nullptr;
      if (!wkb.empty() && OGRGeometryFactory::createFromWkb(wkb.data(), layer.GetSpatialRef(), &original,
                                                            int(wkb.size())) == OGRERR_NONE) {
        geometry.reset(original);
      }
      return true;
    }
    if (!geometry) return true;
    if (toSource_ && geometry->transform(toSource_.get()) != OGRERR_NONE) return false;
    geometry.reset(OGRGeometryFactory::forceTo(geometry.release(), OGRwkbGeometryType(origin_->geometryType)));
    return true;
  }

  bool WriteRow(OGRLayer& layer, const FeatureTypeRecord& type, const ExportedFeature& feature,
                const FieldSlots& slots, const std::string& name, ExportedLayer& written, ExportReport& report,
                std::string& error) {
    std::unique_ptr<OGRGeometry> geometry;
    const LineGeometryRecord* measured = nullptr;
    if (!RowGeometry(feature, layer, geometry, measured)) {
      ++report.leftOut;
      return true;
    }
    std::unique_ptr<OGRFeature> row(OGRFeature::CreateFeature(layer.GetLayerDefn()));
    std::vector<int> leaveUnset;
    SetCommonFields(*row, feature, slots.common, measured);
    for (size_t d = 0; d < feature.values.size() && d < slots.attributes.size(); ++d) {
      SetCell(*row, slots.attributes[d], feature.values[d]);
    }
    if (origin_ != nullptr) {
      for (size_t f = 0; f < slots.source.size() && f < origin_->fields.size(); ++f) {
        if (slots.source[f] < 0) continue;
        SetSourceValue(*row, slots.source[f], f, type, feature, name, leaveUnset);
      }
      if (feature.origin.fid) {
        row->SetField(slots.sourceFid, GIntBig(*feature.origin.fid));
        row->SetFID(*feature.origin.fid);
      }
      if (feature.origin.carried) row->SetField(slots.changed, feature.ChangedSinceImport() ? 1 : 0);
    }
    // Null, not unset: a format that leaves unset fields out (GeoJSON)
    // keeps the field.
    for (int field = 0, fields = row->GetFieldCount(); field < fields; ++field) {
      if (OGRField* raw = row->GetRawFieldRef(field); OGR_RawField_IsUnset(raw)) OGR_RawField_SetNull(raw);
    }
    for (int field : leaveUnset) row->UnsetField(field);
    if (geometry) row->SetGeometryDirectly(geometry.release());
    if (layer.CreateFeature(row.get()) != OGRERR_NONE) {
      error = names_.Failure("a feature of " + name);
      return false;
    }
    ++written.features;
    return true;
  }

  GDALDriver& driver_;
  const FormatFacts& facts_;
  const ExportedJob& job_;
  const OutputNames& names_;
  OGRSpatialReference srs_;
  bool dateTime_ = false;
  const OriginLayer* origin_ = nullptr;
  ExportReport* report_ = nullptr;
  LayerKind kind_ = LayerKind::kUnknown;
  std::unique_ptr<OGRCoordinateTransformation> toSource_;
};

GdalDataset CreateDataset(GDALDriver& driver, const OutputNames& names, const std::filesystem::path& path,
                         std::string& error) {
  GdalDataset dataset(driver.Create(path.string().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  if (!dataset) error = names.Failure();
  return dataset;
}

// Closes a dataset; false when GDAL reported a failure while it wrote.
bool CloseDataset(GdalDataset& dataset, const OutputNames& names, std::string& error) {
  CPLErrorReset();
  dataset.reset();
  if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
    error = names.Failure();
    return false;
  }
  return true;
}

// A file written by a driver that does not tell a failed write holds the
// features of its layers (the last `layers` of the report): read back, each
// layer counted. False with the error (the disk full, as a rule).
bool ReadsBackWhole(const FormatFacts& facts, const std::filesystem::path& file, const OutputNames& names,
                    const ExportReport& report, size_t layers, std::string& error) {
  if (!facts.readBack) return true;
  GdalDataset dataset(static_cast<GDALDataset*>(
      GDALOpenEx(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
  bool whole = dataset != nullptr;
  for (size_t i = report.layers.size() - std::min(layers, report.layers.size()); whole && i < report.layers.size();
       ++i) {
    const ExportedLayer& written = report.layers[i];
    OGRLayer* layer = facts.folder ? dataset->GetLayer(0) : dataset->GetLayerByName(written.layer.c_str());
    whole = layer != nullptr && layer->GetFeatureCount(TRUE) == written.features;
  }
  if (whole) return true;
  error = "cannot write " + names.out.string() + ": " +
          (names.Full() ? "the disk is full" : "what was written does not read back whole");
  return false;
}

// A file of the kinds the export writes in a folder, by its name: the
// manifest and the formats' files. Only such files are ever removed from a
// folder (an old output replaced, a temporary folder a killed run left).
bool IsExportFileName(const std::filesystem::path& name) {
  if (name == kExportManifestName) return true;
  std::string extension = LowerText(name.extension().string());
  for (const FormatFacts& facts : kFormats) {
    if (extension == facts.extension) return true;
    for (const char* sidecar : facts.sidecars) {
      if (extension == sidecar) return true;
    }
  }
  return false;
}

// Puts a finished one-file output in place: its sidecar files first, then
// the file itself over OUT.
bool PutFileInPlace(const FormatFacts& facts, const OutputNames& names, std::string& error) {
  PendingSet files;
  for (const char* sidecar : facts.sidecars) {
    std::filesystem::path from = names.part;
    from.replace_extension(sidecar);
    std::error_code ec;
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::path to = names.out;
    files.AddNamed(to.replace_extension(sidecar), from);
  }
  files.AddNamed(names.out, names.part);
  return files.PutInPlace(error);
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
  std::string extension = LowerText(out.extension().string());
  if (extension == ".json") return ExportFormat::kGeoJson;
  for (const FormatFacts& facts : kFormats) {
    if (extension == facts.extension) return facts.format;
  }
  return ExportFormat::kGpkg;
}

const char* ExportFormatName(ExportFormat format) { return FactsOf(format).name; }

bool ExportFormatIsFolder(ExportFormat format) { return FactsOf(format).folder; }

std::vector<std::string> ExportLayerNames(const JobDocument& document) {
  return ExportLayerNames(document, nullptr, true);
}

std::vector<std::string> ExportLayerNames(const JobDocument& document, const JobOrigin* origin, bool fileNames) {
  std::vector<std::string> names;
  std::set<std::string> used;
  for (uint16_t t = 0; t < document.featureTypes.Count(); ++t) {
    const OriginLayer* source = origin != nullptr ? origin->LayerOfType(t) : nullptr;
    if (source != nullptr && !fileNames && used.count(LowerText(source->name)) == 0) {
      names.push_back(source->name);
      used.insert(LowerText(source->name));
      continue;
    }
    std::string base;
    for (char c : source != nullptr ? std::string_view(source->name) : std::string_view(document.featureTypes[t]->name)) {
      bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
      base += plain && static_cast<unsigned char>(c) < 0x80 ? c : '_';
    }
    if (base.empty()) base = "type" + std::to_string(t + 1);
    std::string name = base;
    for (int k = 2; used.count(LowerText(name)) != 0; ++k) name = base + "_" + std::to_string(k);
    used.insert(LowerText(name));
    names.push_back(name);
  }
  return names;
}

bool ExportNamesOneFile(const std::filesystem::path& out, ExportFormat format) {
  return !FactsOf(format).folder || ExportFormatOfPath(out) == format;
}

namespace {

// Removes the temporary output: a folder's own files, or the file with the
// journals and sidecar files its driver writes.
void RemovePart(const OutputNames& names, const FormatFacts& facts) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  if (fs::is_directory(fs::symlink_status(names.part, ignored))) {
    RemoveOwnFolder(names.part, IsExportFileName);
    return;
  }
  fs::remove(names.part, ignored);
  for (const char* journal : {"-journal", "-wal", "-shm"}) fs::remove(names.part.string() + journal, ignored);
  for (const char* sidecar : facts.sidecars) {
    fs::path file = names.part;
    fs::remove(file.replace_extension(sidecar), ignored);
  }
}

// Writes every layer into the temporary output (one dataset, or a file per
// layer in its folder) and puts it in place.
bool WriteLayers(const ExportedJob& job, GDALDriver& driver, const FormatFacts& facts, const OutputNames& names,
                 bool oneFile, bool exists, ExportReport& report, std::string& error) {
  namespace fs = std::filesystem;
  const JobDocument& document = job.Document();
  const std::vector<std::string> layerNames =
      ExportLayerNames(document, job.Origin() ? &*job.Origin() : nullptr, !oneFile);
  LayerWriter writer(driver, facts, job, names);
  GdalDataset dataset;
  bool inTransaction = false;
  std::optional<PendingFolder> folder;
  if (!oneFile) {
    folder.emplace(names.out, IsExportFileName);
    if (!folder->Make(error)) return false;
  } else {
    dataset = CreateDataset(driver, names, names.part, error);
    if (!dataset) return false;
    inTransaction = dataset->StartTransaction() == OGRERR_NONE;
  }
  for (uint16_t t = 0; t < document.featureTypes.Count(); ++t) {
    if (KindOf(*document.featureTypes[t]) == LayerKind::kUnknown) {
      for (const ExportedFeature& feature : job.Features()) {
        if (feature.entry->TypeIndex() == t) ++report.leftOut;
      }
      continue;
    }
    if (!oneFile) {
      const fs::path path = names.part / (layerNames[t] + facts.extension);
      GdalDataset file = CreateDataset(driver, names, path, error);
      if (!file || !writer.Write(*file, t, layerNames[t], report, error) || !CloseDataset(file, names, error) ||
          !ReadsBackWhole(facts, path, names, report, 1, error)) {
        return false;
      }
    } else if (!writer.Write(*dataset, t, layerNames[t], report, error)) {
      return false;
    }
  }
  if (dataset) {
    if (inTransaction && dataset->CommitTransaction() != OGRERR_NONE) {
      error = names.Failure();
      return false;
    }
    return CloseDataset(dataset, names, error) &&
           ReadsBackWhole(facts, names.part, names, report, report.layers.size(), error) &&
           PutFileInPlace(facts, names, error);
  }
  std::string failure;
  if (!WriteManifest(names.part, failure)) {
    error = "cannot write " + names.out.string() + ": " + failure;
    return false;
  }
  return folder->PutInPlace(exists ? PendingFile::Placing::kReplace : PendingFile::Placing::kNew, error);
}

}  // namespace

void RegisterExportDrivers() {
  // One for each driver kFormats names.
  RegisterOnlyGdalDrivers({RegisterOGRGeoPackage, RegisterOGRGeoJSON, RegisterOGRShape, RegisterOGRCSV, RegisterOGRKML});
}

bool WriteJobExport(const ExportedJob& job, const std::filesystem::path& given, ExportFormat format,
                    ExportReport& report, std::string& error) {
  namespace fs = std::filesystem;
  report = ExportReport{};
  const FormatFacts& facts = FactsOf(format);
  // OUT without a trailing separator ("proj/" is the folder proj).
  fs::path out = given;
  while (!out.has_filename() && out.has_parent_path() && out.parent_path() != out) out = out.parent_path();
  bool exists = false;
  if (!CheckExportOutput(job, out, given.string(), format, exists, error)) return false;
  RemoveStaleParts(out, IsExportFileName);

  // GDAL is quiet while the export runs: its first failure becomes part of
  // the export's error (OutputNames::Failure).
  QuietGdal quiet;
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(facts.driver);
  if (driver == nullptr) {
    error = std::string("GDAL has no ") + facts.driver + " driver";
    return false;
  }
  // The output is made beside OUT under a name of its own; the drivers of
  // one file go by its extension.
  const bool oneFile = ExportNamesOneFile(out, format);
  const OutputNames names{PartPath(out, oneFile ? facts.extension : ""), out};
  RemovePart(names, facts);
  if (!WriteLayers(job, *driver, facts, names, oneFile, exists, report, error)) {
    RemovePart(names, facts);
    report = ExportReport{};
    return false;
  }
  return true;
}

}  // namespace ostrel::desktop
