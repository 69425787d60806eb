// The map builder's reading of an osmium-style .poly file (--polygon), from
// memory. Holds: the read either refuses the text with a message naming
// the file and no area, or gives one area whose box lies on the earth; and,
// by the target's own reading of the file's rings (a name line, then rings
// of "lon lat" lines opened by a name line, "!" first for a hole, closed by
// END; the file closed by END) and its own even-odd count over every ring,
// each ring's last corner joined to its first: a taken file's rings each
// have at least 3 corners (a corner repeated right after itself, and a
// closing repeat of the first, counted once); a point (the corners, points
// beside them, the rings' middles and a grid over the box) is inside
// exactly when the count says so within the box of the outer rings (points
// within a hair of an edge, where either answer is fair, are passed over;
// a corner within them is inside); the same text read twice answers alike.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/osm/extract_area.h"
#include "tests/fuzz/support/fuzz_area.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel::desktop;
using ostrel::fuzz::Check;

struct OwnRing {
  bool hole = false;
  std::vector<LonLat> corners;
};

std::string Trim(std::string line) {
  const char* blanks = " \t\r\n\f\v";
  line.erase(0, line.find_first_not_of(blanks) == std::string::npos ? line.size() : line.find_first_not_of(blanks));
  line.erase(line.find_last_not_of(blanks) + 1);
  return line;
}

// The rings the text gives, by the format's rules; a text the rules do not
// take gives none (the reader's refusal is then only checked for its
// message).
std::vector<OwnRing> RingsOf(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(Trim(std::string(text.substr(at, end - at))));
    at = end + 1;
  }
  std::vector<OwnRing> rings;
  size_t i = 1;
  while (i < lines.size() && lines[i] != "END") {
    OwnRing ring;
    ring.hole = !lines[i].empty() && lines[i][0] == '!';
    for (++i; i < lines.size() && lines[i] != "END"; ++i) {
      double lon = 0, lat = 0;
      char rest = 0;
      if (std::sscanf(lines[i].c_str(), "%lf %lf %c", &lon, &lat, &rest) != 2) return {};
      ring.corners.push_back({lon, lat});
    }
    ++i;
    rings.push_back(ring);
  }
  return rings;
}

size_t DistinctCorners(const OwnRing& ring) {
  size_t n = 0;
  for (size_t i = 0; i < ring.corners.size(); ++i) n += i == 0 || !(ring.corners[i] == ring.corners[i - 1]);
  if (n > 1 && ring.corners.front() == ring.corners.back()) --n;
  return n;
}

// Whether p lies within a hair of the segment a-b.
bool NearEdge(LonLat p, LonLat a, LonLat b) {
  const double dx = b.lon - a.lon, dy = b.lat - a.lat;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.lon - a.lon) * dx + (p.lat - a.lat) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.lon - (a.lon + t * dx), p.lat - (a.lat + t * dy)) < 1e-7;
}

// The even-odd count over every ring, each closed by its last corner's edge
// to the first; nothing for a point near an edge.
enum class Inside { kNo, kYes, kEdge };
Inside EvenOdd(const std::vector<OwnRing>& rings, LonLat p) {
  bool inside = false;
  for (const OwnRing& ring : rings) {
    const std::vector<LonLat>& c = ring.corners;
    for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
      if (NearEdge(p, c[j], c[i])) return Inside::kEdge;
      if ((c[i].lat > p.lat) != (c[j].lat > p.lat)) {
        const double crossLon = c[j].lon + (p.lat - c[j].lat) * (c[i].lon - c[j].lon) / (c[i].lat - c[j].lat);
        if (p.lon < crossLon) inside = !inside;
      }
    }
  }
  return inside ? Inside::kYes : Inside::kNo;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text{reinterpret_cast<const char*>(data), size};
  const ExtractAreaResult read = ParsePolyText(text, "fuzz.poly");
  const ExtractArea* taken = ostrel::fuzz::CheckAreaRead(read, "fuzz.poly");
  if (taken == nullptr) return 0;
  const ExtractArea& area = *taken;
  const std::vector<OwnRing> rings = RingsOf(text);
  Check(!rings.empty(), "a taken file has rings by the format's rules");
  LonLatBox outer;
  size_t edges = 0;
  for (const OwnRing& ring : rings) {
    Check(DistinctCorners(ring) >= 3, "a ring of at least 3 corners");
    for (const LonLat& corner : ring.corners)
      if (!ring.hole) outer.Extend(corner);
    edges += ring.corners.size();
  }
  // Many probes against many edges are slow: a large outline is left to the
  // other checks.
  if (edges > 4000) return 0;
  std::vector<LonLat> probes;
  for (const OwnRing& ring : rings) {
    LonLat middle{0, 0};
    for (const LonLat& c : ring.corners) {
      probes.push_back(c);
      for (const double d : {1e-4, -1e-4}) probes.push_back({c.lon + d, c.lat - d}), probes.push_back({c.lon + d, c.lat + d});
      middle.lon += c.lon / double(ring.corners.size());
      middle.lat += c.lat / double(ring.corners.size());
    }
    probes.push_back(middle);
  }
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j)
      probes.push_back({outer.southWest.lon + (outer.northEast.lon - outer.southWest.lon) * (i + 0.37) / 7,
                        outer.southWest.lat + (outer.northEast.lat - outer.southWest.lat) * (j + 0.61) / 7});
  const ExtractAreaResult again = ParsePolyText(text, "fuzz.poly");
  size_t tried = 0;
  for (const LonLat& p : probes) {
    if (++tried > 600) break;
    const bool inside = area.Contains(p);
    Check(inside == again.area.front().Contains(p), "the same answer from the same text");
    bool corner = false;
    for (const OwnRing& ring : rings) corner = corner || std::find(ring.corners.begin(), ring.corners.end(), p) != ring.corners.end();
    if (corner) {
      Check(inside == outer.Contains(p), "a corner is inside, within the outer rings");
      continue;
    }
    const Inside own = EvenOdd(rings, p);
    if (own == Inside::kEdge) continue;
    Check(inside == (own == Inside::kYes && outer.Contains(p)), "inside exactly as the even-odd count over the rings says");
  }
  return 0;
}
