/*
 * Gives each read error a fixed short phrase by a switch over the enum.
 */
#include "desktop/osm/osm_read_error.h"

namespace ostrel::desktop {

const char* OsmReadErrorName(OsmReadError error) {
  switch (error) {
    case OsmReadError::kNone: return "no error";
    case OsmReadError::kCannotOpen: return "cannot open";
    case OsmReadError::kEmptyFile: return "empty file";
    case OsmReadError::kDamagedPbf: return "damaged PBF";
    case OsmReadError::kNotOsmXml: return "not OSM XML";
    case OsmReadError::kNoStreets: return "no streets";
    case OsmReadError::kNameTooLong: return "name too long";
    case OsmReadError::kWayTooLong: return "way too long";
    case OsmReadError::kMultipolygonNotClosed: return "multipolygon not closed";
    case OsmReadError::kDemCannotOpen: return "elevation model cannot be opened";
    case OsmReadError::kDemNoGeoreference: return "elevation model without georeference";
    case OsmReadError::kDemNotCovering: return "elevation model does not cover the extract";
  }
  // Reached only by a number that is no enumerator, such as one cast from an int. Because the
  // switch has no default case, a compiler that checks switches can warn when a new error lacks
  // its phrase.
  return "unknown error";
}

}  // namespace ostrel::desktop
