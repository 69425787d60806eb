// What an area cut keeps outside the area, as `osmium extract` keeps it with
// its "smart" strategy: every node of a way that has a node inside, and every
// member way (with its nodes) of a multipolygon relation one of whose ways
// has a node inside. osmium writes those nodes with their tags, so a cut
// read from its file holds their own objects (a point of interest, an
// address, the numbers an interpolation way reaches out to); the reader
// reads them as it reads the nodes inside (docs/map_builder.md, "An area
// out of a region").
#pragma once
#include <cstdint>
#include <vector>

#include <osmium/io/file.hpp>
#include <osmium/thread/pool.hpp>

#include "desktop/osm/extract_area.h"

namespace ostrel::desktop {

class AreaKeeps {
 public:
  // Reads the extract's relations, then its nodes and ways, and once more
  // its ways when a multipolygon is kept (a region's nodes and ways are
  // never held: only the ids the area keeps), its blocks decoded by the
  // pool's threads. Throws what libosmium throws on a damaged file.
  AreaKeeps(const osmium::io::File& file, const ExtractArea& area, osmium::thread::Pool& pool);

  bool KeepsNode(int64_t id) const;
  bool KeepsMemberWay(int64_t id) const;

 private:
  std::vector<int64_t> nodes_;       // sorted
  std::vector<int64_t> memberWays_;  // sorted: the kept multipolygons' ways
};

}  // namespace ostrel::desktop
