// The detail container made on the disk rather than in memory: each
// detail map's files go to a spool file once the map is written (their
// bytes let go), and the container is written from the spool and the
// files still held, in their order, to its own file. A large region's
// container is then never held whole, nor the maps written before the
// one being written.
#pragma once
#include <cstdint>
#include <fstream>
#include <map>
#include <string>

#include "desktop/mapbuild/build_state.h"
#include "desktop/mapbuild/map_composer.h"

namespace ostrel::desktop::mapbuild {

class SubfileSpool {
 public:
  // Opens the spool file (refused, naming it, when it cannot be made).
  explicit SubfileSpool(const MapBuildSpool& paths);
  ~SubfileSpool();  // the spool file is removed
  SubfileSpool(const SubfileSpool&) = delete;
  SubfileSpool& operator=(const SubfileSpool&) = delete;

  // files[from...] moved to the spool: their bytes let go, their names
  // kept in place.
  void Put(NamedFiles& files, size_t from);

  // The container of the files, in their order, written to the
  // container's path; its size. Refused, naming the file or the limit
  // (what: "the detail maps"), with no container file left.
  uint64_t WriteContainer(const NamedFiles& files, const std::string& what);

 private:
  struct Piece {
    uint64_t offset = 0, size = 0;
  };
  void CopyOut(std::ofstream& out, const Piece& piece);
  MapBuildSpool paths_;
  std::fstream spool_;
  std::map<std::string, Piece> pieces_;
  uint64_t end_ = 0;
};

}  // namespace ostrel::desktop::mapbuild
