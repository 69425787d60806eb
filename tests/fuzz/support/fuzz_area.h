// What the area readers of the map builder (desktop/osm/extract_area.h)
// promise of every read, checked alike by the .poly and the GeoJSON
// targets.
#pragma once
#include <cmath>
#include <string>

#include "desktop/osm/extract_area.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace ostrel::fuzz {

// A refusal names the file and gives no area (null); a read that takes the
// file gives one area whose box lies on the earth.
inline const desktop::ExtractArea* CheckAreaRead(const desktop::ExtractAreaResult& read, const std::string& name) {
  if (!read.Ok()) {
    Check(read.area.empty() && read.error.rfind(name, 0) == 0, "a refusal naming the file");
    return nullptr;
  }
  Check(read.area.size() == 1, "one area");
  const desktop::LonLatBox& box = read.area.front().Box();
  Check(!box.IsEmpty() && std::fabs(box.southWest.lon) <= 180 && std::fabs(box.northEast.lon) <= 180 &&
            std::fabs(box.southWest.lat) <= 90 && std::fabs(box.northEast.lat) <= 90,
        "a box on the earth");
  return &read.area.front();
}

}  // namespace ostrel::fuzz
