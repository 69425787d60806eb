// The two user grids, one per position format, in one checksummed block that
// MEMORY.DAT saves whole (264 bytes). The check word covers the two records
// (128 halfwords); the last six bytes pad the block to its saved size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "geodesy/grids/user_grid_record.h"

namespace ostrel {

struct UserGridBlock {
  UserGridRecord grid[2];
  uint16_t checkWord;
  uint8_t padding[6];
};
static_assert(sizeof(UserGridBlock) == 264);
static_assert(offsetof(UserGridBlock, checkWord) == 256);

constexpr uint16_t kUserGridCheckedHalfwords = 128;

class UserGridStore {
 public:
  // Start-up check: mode 2 always resets, any other mode only when the check
  // word does not match. A reset names both grids with resetName (the UI
  // text " ENTER USER GRID"; at most 31 bytes are kept), sets projection and
  // variant 0 and every parameter 0.0 except scale factor and unit factor,
  // which become 1.0. True when the store was reset.
  static bool Validate(int16_t mode, std::string_view resetName);

  // Stores user grid i (0 or 1); 0 and nothing changed for any other i.
  static int Put(const UserGridRecord& record, int16_t i);

  // Copies user grid i (0 or 1); 0 and record untouched for any other i.
  static int Get(UserGridRecord& record, int16_t i);

  // The block itself, for the MEMORY.DAT image; use inside the atomic section.
  static UserGridBlock& Block();
};

}  // namespace ostrel
