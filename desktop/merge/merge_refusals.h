// Why GDAL would not write what a merge asked of it. GDAL's message when it
// gave one; where a driver refuses and says nothing (KML's rewrite, GPX's
// and GML's open to write, a folder's copy), the driver's limit in words,
// so that the user learns why nothing was merged.
#pragma once
#include <filesystem>
#include <string>

class GDALDataset;
class OGRLayer;

namespace ostrel::desktop {

// After SetFeature failed on a layer of the dataset.
std::string WhyNoRewrite(GDALDataset& dataset, OGRLayer& layer);
// After a copy of the source could not be opened to write.
std::string WhyNoCopyToWrite(const std::filesystem::path& source);
// After the source could not be opened to write with that driver.
std::string WhyNotOpenedToWrite(const std::string& driverName);

}  // namespace ostrel::desktop
