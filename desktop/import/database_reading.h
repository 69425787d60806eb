// A team's store as a source of the import: a PostgreSQL connection
// ("PG:...", desktop/common/database_source.h) opened with PostGIS's
// driver alone, and read in one snapshot: a layer's count and its
// features, and the layers between them, as one moment of the database saw
// them, whatever the office commits meanwhile. A message names the
// connection with its password masked.
#pragma once
#include <string>

#include "desktop/common/gdal_scope.h"

namespace ostrel::desktop {

// The dataset, in its read-only snapshot transaction; null with the error.
GdalDataset OpenDatabaseSource(const std::string& connection, std::string& error);

}  // namespace ostrel::desktop
