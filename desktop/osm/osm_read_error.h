// The ways a map builder's input can be bad. Each has its own value (the
// builder turns it into its exit code) and the read's message names the
// file, the object and the problem.
#pragma once
#include <string>

namespace ostrel::desktop {

enum class OsmReadError : int {
  kNone = 0,
  kCannotOpen,              // the file is missing or cannot be read
  kEmptyFile,               // a file of no bytes
  kDamagedPbf,              // a PBF file that is truncated or damaged
  kNotOsmXml,               // an XML (or other text) file that is no OSM data
  kNoStreets,               // an extract without a single street
  kNameTooLong,             // a name the name tables cannot take
  kWayTooLong,              // a way of more nodes than OSM allows
  kMultipolygonNotClosed,   // a multipolygon whose rings do not close
  kDemCannotOpen,           // an elevation model GDAL cannot open
  kDemNoGeoreference,       // an elevation model without a place on earth
  kDemNotCovering,          // an elevation model that misses part of the extract
};

// "damaged PBF", "not OSM XML", ...: the problem in a few words.
const char* OsmReadErrorName(OsmReadError error);

struct OsmReadFailure {
  OsmReadError error = OsmReadError::kNone;
  std::string message;  // names the file, the object and the problem
  explicit operator bool() const { return error != OsmReadError::kNone; }
};

}  // namespace ostrel::desktop
