/*
 * Passes the question to the point-of-interest search, answering 0 when there is none.
 */
#include "mapview/render/style_entry_value.h"

#include "mapdb/search/record_search.h"

namespace ostrel {

int16_t GetStyleEntryValue(const RecordSearch* search, uint32_t range, uint32_t category) {
  return search != nullptr ? search->ShownFlag(range, category) : 0;
}

}  // namespace ostrel
