// GDAL as the desktop tools use it: its drivers registered once, a dataset
// closed when its holder goes, and GDAL's own messages kept from the
// terminal while a tool works, its first failure kept for the tool's own
// message (a full disk fails one statement, and the statements after it
// fail for want of what it should have made: the last message would hide
// the cause). The tool says what went wrong, naming the user's paths.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>

#include <gdal_priv.h>

namespace ostrel::desktop {

// GDALAllRegister, once a process.
void RegisterGdalDrivers();
// In place of all of them, only the drivers these functions register
// (RegisterOGRGeoPackage ...), once a process and before GDAL is first
// used: a tool that writes a few formats spares the start-up of some two
// hundred drivers. False when the drivers were registered already (then
// all of them stay).
bool RegisterOnlyGdalDrivers(std::initializer_list<void (*)()> registrars);

struct GdalDatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using GdalDataset = std::unique_ptr<GDALDataset, GdalDatasetCloser>;

// While it lives, GDAL's messages on this thread go to no terminal: the
// first failure is kept (FirstFailure) and the last message stays GDAL's
// (CPLGetLastErrorMsg). Made, it registers the drivers and clears both.
// Scopes may nest: the outer one's first failure comes back with it.
class QuietGdal {
 public:
  QuietGdal();
  ~QuietGdal();
  QuietGdal(const QuietGdal&) = delete;
  QuietGdal& operator=(const QuietGdal&) = delete;

  // The first failure GDAL reported in the innermost scope; empty for none.
  static std::string FirstFailure();
  // GDAL's last message as a tail for a message (": the message"), empty
  // when it has none.
  static std::string LastMessageTail();

 private:
  std::string outerFirstFailure_;
};

}  // namespace ostrel::desktop
