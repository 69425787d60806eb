// The map builder's reading of an osmium-style .poly file (--polygon), from
// memory. Holds: the read either refuses the text with a message naming
// the file and no area, or gives one area whose box lies on the earth; a
// point (the text's corners and points beside them) is inside only within
// that box, and the read of the same text twice gives the same answers.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/osm/extract_area.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel::desktop;

// The corners the text gives, line by line, as the parse reads them: the
// second token of a line of two numbers.
std::vector<LonLat> CornersOf(std::string_view text) {
  std::vector<LonLat> corners;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line(text.substr(at, end - at));
    at = end + 1;
    double lon = 0, lat = 0;
    char rest = 0;
    if (std::sscanf(line.c_str(), " %lf %lf %c", &lon, &lat, &rest) == 2 && std::isfinite(lon) &&
        std::isfinite(lat) && std::fabs(lon) <= 180 && std::fabs(lat) <= 90)
      corners.push_back({lon, lat});
  }
  return corners;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text{reinterpret_cast<const char*>(data), size};
  const ExtractAreaResult read = ParsePolyText(text, "fuzz.poly");
  if (!read.Ok()) {
    ostrel::fuzz::Check(read.area.empty() && read.error.rfind("fuzz.poly", 0) == 0, "a refusal naming the file");
    return 0;
  }
  ostrel::fuzz::Check(read.area.size() == 1, "one area");
  const ExtractArea& area = read.area.front();
  const LonLatBox& box = area.Box();
  ostrel::fuzz::Check(!box.IsEmpty() && std::fabs(box.southWest.lon) <= 180 && std::fabs(box.northEast.lon) <= 180 &&
                          std::fabs(box.southWest.lat) <= 90 && std::fabs(box.northEast.lat) <= 90,
                      "a box on the earth");
  const ExtractAreaResult again = ParsePolyText(text, "fuzz.poly");
  size_t probes = 0;
  for (const LonLat& corner : CornersOf(text)) {
    if (++probes > 2000) break;
    const bool inside = area.Contains(corner);
    ostrel::fuzz::Check(!inside || box.Contains(corner), "inside only within the box");
    ostrel::fuzz::Check(inside == again.area.front().Contains(corner), "the same answer from the same text");
    const LonLat shifted{corner.lon + 1e-4, corner.lat - 1e-4};
    ostrel::fuzz::Check(!area.Contains(shifted) || box.Contains(shifted), "inside only within the box");
  }
  return 0;
}
