// The street pieces' points and house-number ranges on the disk while the
// detail maps are built. A region's pieces (millions of them, their points
// and houses the largest part of what the build holds beside the map being
// written) keep only their street and box in memory once the region is
// split; each detail map reads back the pieces it draws, builds from them
// and lets them go. A region's pieces go to the file as they are cut, so
// that their points and houses never stand whole in memory; only each
// piece's street and box stay for the split, and its street alone after
// it. The file has no name: nothing of it is left in the folder, whatever
// way the build ends.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/mapbuild/detail_split.h"

namespace ostrel::desktop::mapbuild {

class PieceSpool {
 public:
  // An unnamed file in the folder; refused, naming the folder, when it
  // cannot be made.
  explicit PieceSpool(const std::filesystem::path& folder);
  ~PieceSpool();
  PieceSpool(const PieceSpool&) = delete;
  PieceSpool& operator=(const PieceSpool&) = delete;

  // The piece written to the file (after those added before it) as it is
  // cut, and its points and ranges let go: its street and box stay for the
  // split. Finish() once the last is added, before any is read back.
  void Add(StreetPiece& piece);
  void Finish();

  // Every piece written to the file, and the pieces let go.
  void Put(StreetPieces& pieces);

  // The pieces of the indexes (ascending), whole again, in their order;
  // several threads may read at once.
  StreetPieces Get(const std::vector<size_t>& indexes) const;

 private:
  [[noreturn]] void CannotWrite() const;
  void Flush();
  std::filesystem::path folder_;
  int fd_ = -1;
  std::string chunk_;    // what is added and not yet written
  uint64_t written_ = 0;  // the bytes in the file
  std::vector<uint64_t> offsets_;  // piece i's bytes: offsets_[i] up to offsets_[i + 1]
  std::vector<const Street*> streets_;  // piece i's street
};

// The content with its pieces numbered as in `drawn`, the ascending list
// of the pieces its map draws (Drawn(content).pieces): the content of
// those pieces read back by PieceSpool::Get.
DetailContent WithPiecesOf(const DetailContent& content, const std::vector<size_t>& drawn);

}  // namespace ostrel::desktop::mapbuild
