// A GIS source read for job_import (desktop/import/import_source): the
// input's first byte picks the form GDAL/OGR reads it in (GeoJSON or CSV
// with lon/lat or WKT columns), the rest is the file. A source the import
// refuses gives a message; a source it takes holds the device's limits
// whatever OGR's values were:
// - at most 1015 feature types, named within 20 characters, no two alike
//   (without case); at most 1015 fields a type, each visible one an
//   attribute named within 10 characters, no two alike in a type; a menu's
//   items within 79 characters, no two alike, at most 1015;
// - at most 64534 features, each with one value per field of its kind (a
//   text within the value limit, a finite number, a menu index among the
//   items, or none), the numeric entry's width within 19 characters;
// - every vertex a WGS 84 position in the job's units, every part of at
//   least one vertex and at most 1000;
// - and it took every feature OGR reads in the layer, each point at the
//   position OGR gives for it (the target's own reading of the source).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "desktop/import/import_source.h"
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

// The target's own reading: OGR's features of the layer, and each point's
// position.
void CheckTookEveryFeature(const char* path, const ImportSource& source) {
  struct Closer {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
  };
  std::unique_ptr<GDALDataset, Closer> dataset(
      static_cast<GDALDataset*>(GDALOpenEx(path, GDAL_OF_VECTOR, nullptr, nullptr, nullptr)));
  if (!dataset || path[std::strlen(path) - 1] == 'v') return;  // CSV takes open options the import gives
  for (const ImportLayer& layer : source.layers) {
    OGRLayer* read = dataset->GetLayerByName(layer.origin.name.c_str());
    fuzz::Check(read != nullptr, "a layer of the source");
    size_t i = 0;
    read->ResetReading();
    for (std::unique_ptr<OGRFeature> f(read->GetNextFeature()); f; f.reset(read->GetNextFeature()), ++i) {
      fuzz::Check(i < layer.features.size(), "every feature OGR reads taken");
      const OGRGeometry* g = f->GetGeometryRef();
      if (g == nullptr || g->IsEmpty() || wkbFlatten(g->getGeometryType()) != wkbPoint) continue;
      const OGRPoint* p = g->toPoint();
      const std::vector<std::vector<Vertex>>& parts = layer.features[i].parts;
      fuzz::Check(parts.size() == 1 && std::llabs(parts[0][0].x - std::llround(p->getX() / 0.00001)) <= 1 &&
                      std::llabs(parts[0][0].y + std::llround(p->getY() / 0.00001)) <= 1,
                  "a point where OGR reads it");
    }
    fuzz::Check(i == layer.features.size(), "no feature OGR does not read");
  }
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
  const char* path = (data[0] & 1) != 0 ? "/vsimem/fuzz_source.csv" : "/vsimem/fuzz_source.geojson";
  VSILFILE* file = VSIFileFromMemBuffer(path, const_cast<GByte*>(data + 1), vsi_l_offset(size - 1), FALSE);
  VSIFCloseL(file);
  ImportSource source;
  std::string error;
  if (!ReadImportSource(path, {}, source, error)) {
    fuzz::Check(!error.empty(), "a refusal says why");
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
    CheckTookEveryFeature(path, source);
  }
  VSIUnlink(path);
  return 0;
}
