// A new GeoPackage holding one empty WGS 84 point layer (x as longitude),
// the source the desktop tools' benchmarks time beside ogr2ogr.
#pragma once

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <string>

namespace ostrel::bench {

// The dataset and its layer `layerName`; the layer null when either could
// not be made.
inline std::unique_ptr<GDALDataset> NewPointGeoPackage(const std::string& path, const char* layerName,
                                                       OGRLayer*& layer) {
  layer = nullptr;
  GDALAllRegister();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
  if (driver == nullptr) return nullptr;
  std::unique_ptr<GDALDataset> dataset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  if (dataset) layer = dataset->CreateLayer(layerName, &wgs84, wkbPoint, nullptr);
  return dataset;
}

}  // namespace ostrel::bench
