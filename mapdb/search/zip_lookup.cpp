/*
 * Reads address records through a record pair that Setup must fill first; after a failed setup
 * each lookup returns false.
 */
#include "mapdb/search/zip_lookup.h"

namespace ostrel {

bool ZipLookup::Setup(int database, int addressFile, int addressType, int nameFile, int nameType, bool region) {
  valid_ = pair_.Set(database, addressFile, addressType, nameFile, nameType, region ? 1 : 0);
  return valid_;
}

bool ZipLookup::Lookup(uint32_t value, AddressEntry& out) const {
  out.Clear();
  return valid_ && ReadAddressEntry(pair_, value, out);
}

}  // namespace ostrel
