/*
 * Holds both user datums in one static block and keeps the check word in step with them. Validate,
 * Put and Get work inside an AtomicSection, while Block returns the bare reference and leaves that
 * to its caller.
 */
#include "geodesy/datums/user_datum_store.h"

#include <cstring>

#include "frame/base/atomic_section.h"
#include "frame/settings/word_xor_checksum.h"
#include "geodesy/datums/datum_table.h"

namespace ostrel {
namespace {

UserDatumBlock userDatumBlock{};

uint16_t ComputeCheckWord(const UserDatumBlock& block) {
  return WordXorChecksum(&block, kUserDatumCheckedHalfwords);
}

// Starts from table entry 0 and clears the whole name before copying five characters, so the bytes
// after them are NUL.
DatumRecord ResetDatum(const char (&name)[6]) {
  DatumRecord record = DatumTableEntry(kWgs84DatumIndex);
  std::memset(record.name, 0, sizeof record.name);
  std::memcpy(record.name, name, kDatumNameLength);
  return record;
}

}  // namespace

bool UserDatumStore::Validate(int16_t mode) {
  AtomicSection atomic;
  if (mode != 2 && ComputeCheckWord(userDatumBlock) == userDatumBlock.checkWord) return false;
  userDatumBlock.spare = 0;
  userDatumBlock.datum[0] = ResetDatum("USER1");
  userDatumBlock.datum[1] = ResetDatum("USER2");
  userDatumBlock.checkWord = ComputeCheckWord(userDatumBlock);
  return true;
}

int UserDatumStore::Put(const DatumRecord& record, int16_t n) {
  if (n != 1 && n != 2) return 0;
  AtomicSection atomic;
  DatumRecord& slot = userDatumBlock.datum[n - 1];
  size_t offset = static_cast<size_t>(n - 1) * sizeof(DatumRecord);
  // The slot must still hold the old record here, since the update takes both old and new bytes.
  // User datum 2 starts at byte offset 88.
  userDatumBlock.checkWord =
      UpdateWordXorChecksum(userDatumBlock.checkWord, offset, &slot, &record, sizeof record);
  slot = record;
  return 1;
}

DatumRecord UserDatumStore::Get(int16_t n) {
  AtomicSection atomic;
  return userDatumBlock.datum[n == 1 ? 0 : 1];
}

UserDatumBlock& UserDatumStore::Block() { return userDatumBlock; }

}  // namespace ostrel
