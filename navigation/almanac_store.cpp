/*
 * Owns the zero-initialised almanac records and returns them by reference, leaving locking to
 * callers.
 */
#include "navigation/almanac_store.h"

namespace ostrel {
namespace {

AlmanacRecords almanacRecords{};

}  // namespace

AlmanacRecords& GetAlmanacRecords() { return almanacRecords; }

}  // namespace ostrel
