// The two user datums, one per position format, in one checksummed block
// that MEMORY.DAT saves whole (184 bytes). The check word covers the two
// records and the spare word (89 halfwords); the last four bytes pad the
// block to its saved size and are not covered.
#pragma once
#include <cstddef>
#include <cstdint>

#include "geodesy/datums/datum_record.h"

namespace ostrel {

struct UserDatumBlock {
  DatumRecord datum[2];  // user datum 1, user datum 2
  uint16_t spare;
  uint16_t checkWord;
  uint8_t padding[4];
};
static_assert(sizeof(UserDatumBlock) == 184);
static_assert(offsetof(UserDatumBlock, spare) == 176);
static_assert(offsetof(UserDatumBlock, checkWord) == 178);

constexpr uint16_t kUserDatumCheckedHalfwords = 89;

class UserDatumStore {
 public:
  // Start-up check: mode 2 always resets, any other mode only when the check
  // word does not match. A reset makes both datums WGS 84 named USER1 and
  // USER2, with zero shifts, rotations and scale and lettering mask 7.
  // True when the store was reset.
  static bool Validate(int16_t mode);

  // Stores record as user datum n (1 or 2) and keeps the check word right;
  // 0 and nothing changed for any other n.
  static int Put(const DatumRecord& record, int16_t n);

  // User datum 1 when n is 1, user datum 2 otherwise.
  static DatumRecord Get(int16_t n);

  // The block itself, for the MEMORY.DAT image; use inside the atomic section.
  static UserDatumBlock& Block();
};

}  // namespace ostrel
