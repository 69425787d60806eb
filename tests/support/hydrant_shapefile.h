// The four hydrants as a Shapefile, written with GDAL's own driver, for the
// tests that take a Shapefile to the field and back: records 0 to 3 named
// "H-0".."H-3" (a text field of 16 characters), each with its pressure
// (2.5 + the record's number, a real field), at 45 N and 16 E plus the
// record's number in thousandths of a degree, in WGS 84. Record 0 matters: a
// Shapefile numbers its records from 0, where a GeoPackage copy of it
// numbers from 1. Header only: the support library links no GDAL.
#pragma once
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <filesystem>
#include <memory>
#include <string>

namespace ostrel::testing {

constexpr int kHydrantRecords = 4;
inline std::string HydrantName(int record) { return "H-" + std::to_string(record); }
inline double HydrantPressure(int record) { return 2.5 + record; }
inline double HydrantLongitude(int record) { return 16.0 + record * 0.001; }
constexpr double kHydrantLatitude = 45.0;

// Writes the Shapefile at `shp` (its .dbf, .shx and .prj beside it); false
// with GDAL's message in `error` when GDAL could not.
inline bool WriteHydrantShapefile(const std::filesystem::path& shp, std::string& error) {
  GDALAllRegister();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
  if (driver == nullptr) {
    error = "GDAL has no Shapefile driver";
    return false;
  }
  struct Closer {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
  };
  std::unique_ptr<GDALDataset, Closer> dataset(driver->Create(shp.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRLayer* layer = dataset ? dataset->CreateLayer(shp.stem().c_str(), &wgs84, wkbPoint, nullptr) : nullptr;
  OGRFieldDefn name("name", OFTString), pressure("pressure", OFTReal);
  name.SetWidth(16);
  if (layer == nullptr || layer->CreateField(&name) != OGRERR_NONE || layer->CreateField(&pressure) != OGRERR_NONE) {
    error = "cannot write " + shp.string() + ": " + CPLGetLastErrorMsg();
    return false;
  }
  for (int record = 0; record < kHydrantRecords; ++record) {
    OGRFeature feature(layer->GetLayerDefn());
    feature.SetField("name", HydrantName(record).c_str());
    feature.SetField("pressure", HydrantPressure(record));
    feature.SetGeometryDirectly(new OGRPoint(HydrantLongitude(record), kHydrantLatitude));
    if (layer->CreateFeature(&feature) != OGRERR_NONE) {
      error = "cannot write record " + std::to_string(record) + " of " + shp.string() + ": " + CPLGetLastErrorMsg();
      return false;
    }
  }
  return true;
}

}  // namespace ostrel::testing
