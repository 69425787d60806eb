/*
 * Opens a PostgreSQL connection read-only through GDAL and returns its dataset with a transaction
 * already begun, so the layer reads that follow run inside it.
 */
#include "desktop/import/database_reading.h"

#include <cpl_error.h>
#include <gdal_priv.h>

#include "desktop/common/database_source.h"

namespace ostrel::desktop {

GdalDataset OpenDatabaseSource(const std::string& connection, std::string& error) {
  const char* const drivers[] = {"PostgreSQL", nullptr};
  GdalDataset dataset(static_cast<GDALDataset*>(
      GDALOpenEx(connection.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr)));
  if (!dataset) {
    const char* reason = CPLGetLastErrorMsg();
    error = "cannot read " + MaskedSource(connection) + ": " +
            WithoutSecrets(reason != nullptr && *reason != '\0' ? reason : "the database cannot be opened", connection);
    return nullptr;
  }
  // Session characteristics apply only to transactions begun afterwards, so this must come before
  // StartTransaction. Under repeatable read the later queries share the snapshot taken by the
  // first one.
  dataset->ExecuteSQL("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY",
                      nullptr, nullptr);
  if (dataset->StartTransaction() != OGRERR_NONE) {
    error = "cannot read " + MaskedSource(connection) + ": no transaction to read it in" +
            WithoutSecrets(QuietGdal::LastMessageTail(), connection);
    return nullptr;
  }
  return dataset;
}

}  // namespace ostrel::desktop
