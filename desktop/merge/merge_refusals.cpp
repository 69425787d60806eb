/*
 * Words the reason for a refused write as a tail for an error message, starting with ": " where
 * the text is its own. GDAL's last message comes first, so each function must be called right
 * after the failure, before another GDAL call changes that message.
 */
#include "desktop/merge/merge_refusals.h"

#include <system_error>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "desktop/common/gdal_scope.h"

namespace ostrel::desktop {

std::string WhyNoRewrite(GDALDataset& dataset, OGRLayer& layer) {
  std::string why = QuietGdal::LastMessageTail();
  // A driver that claims random writing and gave no message leaves the reason empty.
  if (why.empty() && !layer.TestCapability(OLCRandomWrite)) {
    why = std::string(": GDAL's ") + dataset.GetDriverName() + " driver does not rewrite a feature of a file";
  }
  return why;
}

std::string WhyNoCopyToWrite(const std::filesystem::path& source) {
  std::string why = QuietGdal::LastMessageTail();
  std::error_code ec;
  if (why.empty() && std::filesystem::is_directory(source, ec)) {
    why = ": a source that is a folder is not merged through a copy";
  }
  return why;
}

std::string WhyNotOpenedToWrite(const std::string& driverName) {
  std::string why = QuietGdal::LastMessageTail();
  if (why.empty()) why = ": GDAL's " + driverName + " driver does not write to a file that exists";
  return why;
}

}  // namespace ostrel::desktop
