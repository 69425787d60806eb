// The address helpers of one map database that attribute tables share:
// - the zip lookup: address records (a zip number or zip name, the city,
//   and with the region flag the settlement and state) with their name
//   texts; a table's zip field holds an address record number. Its output
//   is the AddressEntry: city in name, zip code text in second (the number
//   in decimal, or a stored zip name with secondIsName), settlement in
//   third, state in fourth, the region flag in flag.
// - the marine attribute object: the value, text and field definition
//   records of extra attributes; a table's marine field holds the value
//   position of a record's extras, which it formats (up to 256 of them).
#pragma once
#include <cstdint>

#include "mapdb/attributes/address_records.h"
#include "mapdb/attributes/record_formatter.h"
#include "mapdb/attributes/record_stream.h"

namespace ostrel {

// Address records of at least this many data bytes carry the settlement
// and state names (the region flag).
inline constexpr uint32_t kRegionAddressBytes = 16;
inline constexpr uint32_t kPlainAddressBytes = 8;

class ZipLookup {
 public:
  // Takes the two record types; valid when both types and files are and
  // both could be counted.
  bool Setup(int database, int addressFile, int addressType, int nameFile, int nameType, bool region);
  bool IsValid() const { return valid_; }
  bool HasRegion() const { return pair_.flag != 0; }
  // The address record of a zip value (1 .. the record count).
  bool Lookup(uint32_t value, AddressEntry& out) const;
  const RecordTypePair& Pair() const { return pair_; }

 private:
  RecordTypePair pair_;
  bool valid_ = false;
};

using MarineInfo = AttributeRecordFormatter;

}  // namespace ostrel
