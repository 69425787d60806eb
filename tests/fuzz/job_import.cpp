// A GIS source read for job_import (desktop/import/import_source) and written
// as a job (desktop/import/job_import): the input's first byte picks the
// form GDAL/OGR reads it in (GeoJSON, CSV with lon/lat or WKT columns, a
// GeoPackage, which brings field widths and domains), the rest is the file.
// A source the import refuses gives a message; a source it takes holds the
// device's limits whatever OGR's values were:
// - at most 1015 feature types, named within 20 characters, no two alike
//   (without case); at most 1015 fields a type, each visible one an
//   attribute named within 10 characters, no two alike in a type; a menu's
//   items within 79 characters, no two alike, at most 1015;
// - at most 64534 features, each with one value per field of its kind (a
//   text within the value limit, a finite number, a menu index among the
//   items, or none), the numeric entry's width within 19 characters;
// - every vertex a WGS 84 position in the job's units, every part of at
//   least one vertex and at most 1000;
// - and, by the target's own reading of the source through OGR (the CSV
//   with the columns the import documents): it took every feature OGR
//   reads in the layer, each point at the position OGR gives for it turned
//   into WGS 84 longitude and latitude (a layer in another coordinate
//   system too), and a source refused for a coordinate outside WGS 84 has
//   one once turned into it; a text attribute as wide as the field (up to the 119
//   characters the entry takes), or without a width as its longest value
//   (20 to 119); a field of a coded domain a menu of the domain's codes, in
//   order, each value the item of the feature's code; a number of a range
//   domain within the domain's range;
// - written as a job (ImportJob into a device root), the device's loader
//   takes one entry per feature, layer by layer, of its layer's type, each
//   with the values it was read with and a point where it was read.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "desktop/import/import_source.h"
#include "desktop/import/job_import.h"
#include "gis/job/attribute_values.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_document.h"
#include "gis/job/job_file_stream.h"
#include "gis/job/job_state.h"
#include "platform/storage/device_root.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;
using namespace ostrel::desktop;

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void CheckUnique(const std::vector<std::string>& names, size_t length, const char* promise) {
  std::set<std::string> seen;
  for (const std::string& name : names) {
    fuzz::Check(!name.empty() && name.size() <= length, promise);
    fuzz::Check(seen.insert(Lower(name)).second, promise);
  }
}

void CheckField(const ImportField& field) {
  if (field.origin.carried == OriginCarried::kHidden) return;
  fuzz::Check(field.origin.definition >= 0, "a visible field is an attribute");
  CheckUnique(field.items, ImportLimits::kMenuItemLength, "menu items within 79 characters, no two alike");
  fuzz::Check(field.items.size() <= ImportLimits::kMostMenuItems, "at most 1015 menu items");
  if (field.origin.carried == OriginCarried::kNumber) {
    double largest = std::max(std::fabs(field.minimum), std::fabs(field.maximum));
    int digits = largest >= 1 ? int(std::floor(std::log10(largest) + 0.000001)) + 1 : 1;
    fuzz::Check(digits + field.decimals + 2 <= 19 || field.decimals == 0, "the numeric entry within 19 characters");
  }
}

void CheckValue(const ImportField& field, const ImportValue& value) {
  if (const std::string* text = std::get_if<std::string>(&value)) {
    fuzz::Check(field.origin.carried == OriginCarried::kText, "a text for a text attribute");
    fuzz::Check(text->size() <= ImportLimits::kMostValueBytes, "a text within the value limit");
  } else if (const double* number = std::get_if<double>(&value)) {
    fuzz::Check(field.origin.carried == OriginCarried::kNumber && std::isfinite(*number), "a finite number");
  } else if (const int32_t* index = std::get_if<int32_t>(&value)) {
    fuzz::Check(field.origin.carried == OriginCarried::kMenu && *index >= 0 && size_t(*index) < field.items.size(),
                "a menu index among the items");
  }
}

void CheckFeature(const ImportLayer& layer, const ImportFeature& feature) {
  fuzz::Check(feature.values.size() == layer.fields.size(), "one value per field");
  for (size_t f = 0; f < layer.fields.size(); ++f) CheckValue(layer.fields[f], feature.values[f]);
  for (const std::vector<Vertex>& part : feature.parts) {
    fuzz::Check(!part.empty() && part.size() <= ImportLimits::kPartVertices, "parts of 1 to 1000 vertices");
    for (const Vertex& v : part) {
      fuzz::Check(v.x >= -18000000 && v.x <= 18000000 && v.y >= -9000000 && v.y <= 9000000,
                  "every vertex a WGS 84 position");
    }
  }
}

struct Closer {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

// The source opened plainly, a CSV with the columns the import documents:
// longitude and latitude by name, or a WKT column.
std::unique_ptr<GDALDataset, Closer> OpenPlainly(const char* path, bool csv) {
  const char* csvOptions[] = {"X_POSSIBLE_NAMES=lon,longitude,x,easting", "Y_POSSIBLE_NAMES=lat,latitude,y,northing",
                              "GEOM_POSSIBLE_NAMES=wkt,geom,geometry", "KEEP_GEOM_COLUMNS=NO", "AUTODETECT_TYPE=YES",
                              nullptr};
  // The formats the import opens (desktop/import/import_source.h).
  const char* const drivers[] = {"GPKG",   "ESRI Shapefile", "GeoJSON",    "GeoJSONSeq",   "KML",    "LIBKML", "CSV",
                                 "GML",    "FlatGeobuf",     "OpenFileGDB", "MapInfo File", "SQLite", "GPX",    nullptr};
  return std::unique_ptr<GDALDataset, Closer>(
      static_cast<GDALDataset*>(GDALOpenEx(path, GDAL_OF_VECTOR, drivers, csv ? csvOptions : nullptr, nullptr)));
}

// A point of OGR's in WGS 84 longitude and latitude: as it is when the
// layer names no system or WGS 84, else transformed; false when it cannot be.
bool Wgs84Of(OGRLayer& layer, const OGRPoint& p, double& lon, double& lat) {
  lon = p.getX(), lat = p.getY();
  const OGRSpatialReference* srs = layer.GetSpatialRef();
  if (srs == nullptr) return true;
  OGRSpatialReference from(*srs), wgs84;
  wgs84.importFromEPSG(4326);
  from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  std::unique_ptr<OGRCoordinateTransformation> to(OGRCreateCoordinateTransformation(&from, &wgs84));
  return to && to->Transform(1, &lon, &lat);
}

// A text field's width as the field gives it, else from its values.
void CheckTextWidth(const OGRFieldDefn& defn, const ImportLayer& layer, size_t f) {
  const ImportField& field = layer.fields[f];
  if (field.origin.carried != OriginCarried::kText) return;
  fuzz::Check(field.maxLength >= 1 && field.maxLength <= ImportLimits::kMostTextLength,
              "a text attribute 1 to 119 characters wide");
  if (defn.GetType() == OFTString && defn.GetWidth() > 0) {
    fuzz::Check(field.maxLength == std::min<size_t>(size_t(defn.GetWidth()), ImportLimits::kMostTextLength),
                "a text attribute as wide as its field");
    return;
  }
  size_t longest = field.defaultText ? field.defaultText->size() : 0;
  for (const ImportFeature& feature : layer.features)
    if (const std::string* text = std::get_if<std::string>(&feature.values[f])) longest = std::max(longest, text->size());
  fuzz::Check(field.maxLength == std::clamp<size_t>(longest, 20, ImportLimits::kMostTextLength),
              "a text attribute without a width as wide as its longest value");
}

// A field of a domain: a coded one a menu of its codes, a range one the
// numbers' range.
void CheckDomain(GDALDataset& dataset, const OGRFieldDefn& defn, const ImportField& field) {
  const std::string name = defn.GetDomainName();
  const OGRFieldDomain* domain = name.empty() ? nullptr : dataset.GetFieldDomain(name);
  if (domain == nullptr) return;
  if (domain->GetDomainType() == OFDT_CODED) {
    fuzz::Check(field.origin.carried == OriginCarried::kMenu, "a field of a coded domain is a menu");
    std::vector<std::string> codes;
    for (const OGRCodedValue* v = static_cast<const OGRCodedFieldDomain*>(domain)->GetEnumeration();
         v != nullptr && v->pszCode != nullptr; ++v)
      codes.push_back(v->pszCode);
    fuzz::Check(field.origin.codes == codes && field.items.size() == codes.size(), "a menu of the domain's codes, in order");
  } else if (domain->GetDomainType() == OFDT_RANGE && field.origin.carried == OriginCarried::kNumber &&
             (defn.GetType() == OFTReal || defn.GetType() == OFTInteger)) {
    bool inclusive = true;
    const auto* range = static_cast<const OGRRangeFieldDomain*>(domain);
    const auto value = [&](const OGRField& v) { return defn.GetType() == OFTInteger ? double(v.Integer) : v.Real; };
    const OGRField& low = range->GetMin(inclusive);
    if (!OGR_RawField_IsUnset(&low) && !OGR_RawField_IsNull(&low))
      fuzz::Check(field.minimum == value(low), "a range domain's lowest is the numbers' lowest");
    const OGRField& high = range->GetMax(inclusive);
    if (!OGR_RawField_IsUnset(&high) && !OGR_RawField_IsNull(&high))
      fuzz::Check(field.maximum == value(high), "a range domain's highest is the numbers' highest");
  }
}

// The target's own reading: OGR's features of the layer, each point's
// position in WGS 84, the fields' widths and domains and each menu value's
// code.
void CheckTookEveryFeature(const char* path, bool csv, const ImportSource& source) {
  std::unique_ptr<GDALDataset, Closer> dataset = OpenPlainly(path, csv);
  fuzz::Check(dataset != nullptr, "a source the import takes opens");
  for (const ImportLayer& layer : source.layers) {
    OGRLayer* read = dataset->GetLayerByName(layer.origin.name.c_str());
    fuzz::Check(read != nullptr, "a layer of the source");
    OGRFeatureDefn* defn = read->GetLayerDefn();
    fuzz::Check(size_t(defn->GetFieldCount()) == layer.fields.size(), "a field per field of the layer");
    for (size_t f = 0; f < layer.fields.size(); ++f) {
      CheckTextWidth(*defn->GetFieldDefn(int(f)), layer, f);
      CheckDomain(*dataset, *defn->GetFieldDefn(int(f)), layer.fields[f]);
    }
    size_t i = 0;
    read->ResetReading();
    for (std::unique_ptr<OGRFeature> f(read->GetNextFeature()); f; f.reset(read->GetNextFeature()), ++i) {
      fuzz::Check(i < layer.features.size(), "every feature OGR reads taken");
      for (size_t k = 0; k < layer.fields.size(); ++k) {
        const ImportField& field = layer.fields[k];
        if (const int32_t* item = std::get_if<int32_t>(&layer.features[i].values[k]))
          fuzz::Check(field.origin.codes[size_t(*item)] == f->GetFieldAsString(int(k)), "a menu value is the item of its code");
      }
      const OGRGeometry* g = f->GetGeometryRef();
      if (g == nullptr || g->IsEmpty() || wkbFlatten(g->getGeometryType()) != wkbPoint) continue;
      double lon = 0, lat = 0;
      if (!Wgs84Of(*read, *g->toPoint(), lon, lat)) continue;
      const std::vector<std::vector<Vertex>>& parts = layer.features[i].parts;
      fuzz::Check(parts.size() == 1 && std::llabs(parts[0][0].x - std::llround(lon / 0.00001)) <= 1 &&
                      std::llabs(parts[0][0].y + std::llround(lat / 0.00001)) <= 1,
                  "a point where OGR reads it, in WGS 84");
    }
    fuzz::Check(i == layer.features.size(), "no feature OGR does not read");
  }
}

// A source refused for a coordinate that is no WGS 84 position has one, by
// the target's own reading: some geometry of a layer, turned into WGS 84
// where the layer names another system, reaches outside the world (or is
// no number).
void CheckRefusedForCoordinates(const char* path, bool csv) {
  std::unique_ptr<GDALDataset, Closer> dataset = OpenPlainly(path, csv);
  if (!dataset) return;
  for (int l = 0; l < dataset->GetLayerCount(); ++l) {
    OGRLayer* layer = dataset->GetLayer(l);
    std::unique_ptr<OGRCoordinateTransformation> to;
    if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
      OGRSpatialReference from(*srs), wgs84;
      wgs84.importFromEPSG(4326);
      from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
      wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
      to.reset(OGRCreateCoordinateTransformation(&from, &wgs84));
      if (!to) return;  // not the refusal judged here
    }
    layer->ResetReading();
    for (std::unique_ptr<OGRFeature> f(layer->GetNextFeature()); f; f.reset(layer->GetNextFeature())) {
      const OGRGeometry* g = f->GetGeometryRef();
      if (g == nullptr || g->IsEmpty()) continue;
      std::unique_ptr<OGRGeometry> wgs84(g->clone());
      if (to && wgs84->transform(to.get()) != OGRERR_NONE) return;
      OGREnvelope box;
      wgs84->getEnvelope(&box);
      if (!(box.MinX >= -180 && box.MaxX <= 180 && box.MinY >= -90 && box.MaxY <= 90)) return;
    }
  }
  fuzz::Check(false, "a source refused for a coordinate outside WGS 84 has one, turned into WGS 84");
}

// The value the job holds of a definition, as the source gave it.
bool SameValue(const ImportValue& read, const AttributeValue* held) {
  if (std::holds_alternative<std::monostate>(read)) return true;  // the definition's default stands for none
  if (held == nullptr) return false;
  if (const std::string* text = std::get_if<std::string>(&read))
    return held->Kind() == kAttributeText && static_cast<const TextAttributeValue*>(held)->text == *text;
  if (const double* number = std::get_if<double>(&read))
    return held->Kind() == kAttributeNumeric && static_cast<const NumericAttributeValue*>(held)->value == *number;
  const int32_t index = std::get<int32_t>(read);
  return held->Kind() == kAttributeMenu && static_cast<const MenuAttributeValue*>(held)->index == index;
}

// The job written of the source, as the device's loader takes it.
void CheckWrittenJob(const char* path, const ImportSource& source) {
  constexpr char kJob[] = "FUZZ";
  testing::TestRoot& world = fuzz::World();
  std::error_code ec;
  std::filesystem::remove(world.Internal() / "FUZZ.QVJ", ec);
  std::filesystem::remove(world.Internal() / "FUZZ.QVF", ec);
  ImportOptions options;
  options.jobName = kJob;
  ImportReport report;
  std::string error;
  const bool written = ImportJob(path, world.Path(), options, report, error);
  // A job too large for the device's job memory is refused at its writing.
  if (!written) {
    fuzz::Check(!error.empty() && !std::filesystem::exists(world.Internal() / "FUZZ.QVJ"),
                "a job not written says why and leaves no file");
    return;
  }
  storage::SetDeviceRoot(world.Path());
  ResetJobState();
  // Loaded as the device's job, whose finished features' values are read
  // back from its file.
  JobDocument& loaded = GetJobDocument();
  loaded.Clear();
  JobFileStream stream;
  fuzz::Check(stream.Open("FUZZ.QVJ", kJobFileRead) && LoadJobFile(loaded, stream, true), "the device loads the job");
  stream.Close();
  // The values are read back from the job's own file, as the device reads a
  // finished feature's.
  CopyBoundedText(GetJobState().jobFileName, kJobFileNameLength, "FUZZ.QVJ");
  size_t e = 0;
  AttributeValueList list(16);
  for (size_t t = 0; t < source.layers.size(); ++t) {
    const ImportLayer& layer = source.layers[t];
    for (const ImportFeature& feature : layer.features) {
      fuzz::Check(e < size_t(loaded.entries.Count()), "an entry per feature");
      const FeatureEntry& entry = loaded.entries[e++];
      fuzz::Check((entry.typeField & kTypeIndexMask) == t, "each feature of its layer's type");
      fuzz::Check(LoadFeatureAttributeValues(&entry, list), "the feature's values read back");
      for (const ImportField& field : layer.fields) {
        if (field.origin.definition < 0) continue;
        const size_t d = size_t(field.origin.definition);
        const size_t f = size_t(&field - layer.fields.data());
        fuzz::Check(SameValue(feature.values[f], d < list.Count() ? list[d].get() : nullptr),
                    "each value as the source gave it");
      }
      if (layer.kind == kFeaturePoint && !feature.parts.empty()) {
        const auto* point = dynamic_cast<const VertexRecord*>(entry.geometry.get());
        fuzz::Check(point != nullptr && point->x == feature.parts[0][0].x && point->y == feature.parts[0][0].y,
                    "a point where it was read");
      }
    }
  }
  list.Clear();
  fuzz::Check(e == size_t(loaded.entries.Count()), "no entry beside the features");
  ResetJobState();
  std::filesystem::remove(world.Internal() / "FUZZ.QVJ", ec);
  std::filesystem::remove(world.Internal() / "FUZZ.QVF", ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const bool quiet = [] {
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
    return true;
  }();
  (void)quiet;
  const bool csv = (data[0] & 1) != 0;
  const char* path = csv                    ? "/vsimem/fuzz_source.csv"
                     : (data[0] & 3) == 2 ? "/vsimem/fuzz_source.gpkg"
                                          : "/vsimem/fuzz_source.geojson";
  VSILFILE* file = VSIFileFromMemBuffer(path, const_cast<GByte*>(data + 1), vsi_l_offset(size - 1), FALSE);
  VSIFCloseL(file);
  ImportSource source;
  std::string error;
  if (!ReadImportSource(path, {}, source, error)) {
    fuzz::Check(!error.empty(), "a refusal says why");
    if (error.find("is no WGS 84 longitude and latitude") != std::string::npos) CheckRefusedForCoordinates(path, csv);
  } else {
    fuzz::Check(!source.layers.empty() && source.layers.size() <= ImportLimits::kMostLayers, "1 to 1015 types");
    std::vector<std::string> typeNames;
    size_t features = 0;
    for (const ImportLayer& layer : source.layers) {
      typeNames.push_back(layer.typeName);
      fuzz::Check(layer.fields.size() <= ImportLimits::kMostFields, "at most 1015 fields");
      std::vector<std::string> attributes;
      for (const ImportField& field : layer.fields) {
        CheckField(field);
        if (field.origin.carried != OriginCarried::kHidden) attributes.push_back(field.attributeName);
      }
      CheckUnique(attributes, kAttributeNameLength, "attribute names within 10 characters, no two alike");
      for (const ImportFeature& feature : layer.features) CheckFeature(layer, feature);
      features += layer.features.size();
    }
    CheckUnique(typeNames, kFeatureTypeNameLength, "type names within 20 characters, no two alike");
    fuzz::Check(features <= ImportLimits::kMostFeatures, "at most 64534 features");
    CheckTookEveryFeature(path, csv, source);
    CheckWrittenJob(path, source);
  }
  VSIUnlink(path);
  return 0;
}
