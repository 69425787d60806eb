/*
 * Holds two user grid records in one static block guarded by a check word. Validate tests the word
 * and resets both records together on a mismatch, Put replaces one record and adjusts the word,
 * and Get copies one out, each inside an atomic section.
 */
#include "geodesy/grids/user_grid_store.h"

#include <algorithm>
#include <cstring>

#include "frame/base/atomic_section.h"
#include "frame/settings/word_xor_checksum.h"

namespace ostrel {
namespace {

UserGridBlock userGridBlock{};

uint16_t ComputeCheckWord(const UserGridBlock& block) {
  return WordXorChecksum(&block, kUserGridCheckedHalfwords);
}

// The reset leaves the four unused bytes as they are.
void ResetGrid(UserGridRecord& grid, std::string_view name) {
  std::memset(grid.name, 0, sizeof grid.name);
  // Copying at most 31 bytes into the cleared field keeps a terminating NUL.
  std::memcpy(grid.name, name.data(), std::min(name.size(), sizeof grid.name - 1));
  grid.projection = 0;
  grid.variant = 0;
  grid.latitudeOfOrigin = 0.0;
  grid.longitudeOfOrigin = 0.0;
  grid.firstParallel = 0.0;
  grid.firstPointLongitude = 0.0;
  grid.secondParallel = 0.0;
  grid.secondPointLongitude = 0.0;
  grid.scaleFactor = 1.0;
  grid.azimuth = 0.0;
  grid.unitToMetres = 1.0;
  grid.falseEasting = 0.0;
  grid.falseNorthing = 0.0;
}

bool IsGridIndex(int16_t i) { return i == 0 || i == 1; }

}  // namespace

bool UserGridStore::Validate(int16_t mode, std::string_view resetName) {
  AtomicSection atomic;
  if (mode != 2 && ComputeCheckWord(userGridBlock) == userGridBlock.checkWord) return false;
  ResetGrid(userGridBlock.grid[0], resetName);
  ResetGrid(userGridBlock.grid[1], resetName);
  // Computed after both resets, since the unused bytes they leave alone still count towards the
  // word.
  userGridBlock.checkWord = ComputeCheckWord(userGridBlock);
  return true;
}

int UserGridStore::Put(const UserGridRecord& record, int16_t i) {
  if (!IsGridIndex(i)) return 0;
  AtomicSection atomic;
  UserGridRecord& slot = userGridBlock.grid[i];
  size_t offset = static_cast<size_t>(i) * sizeof(UserGridRecord);
  // Must run before the slot is overwritten, as it needs the old contents; grid 1 starts at byte
  // offset 128.
  userGridBlock.checkWord =
      UpdateWordXorChecksum(userGridBlock.checkWord, offset, &slot, &record, sizeof record);
  slot = record;
  return 1;
}

int UserGridStore::Get(UserGridRecord& record, int16_t i) {
  if (!IsGridIndex(i)) return 0;
  AtomicSection atomic;
  record = userGridBlock.grid[i];
  return 1;
}

// Writes through this reference do not update the check word.
UserGridBlock& UserGridStore::Block() { return userGridBlock; }

}  // namespace ostrel
