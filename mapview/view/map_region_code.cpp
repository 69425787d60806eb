/*
 * Holds the code in a fixed buffer, whose address stays the same across changes.
 */
#include "mapview/view/map_region_code.h"

#include <cstdio>

namespace ostrel {
namespace {

char gRegionCode[8] = {};

}  // namespace

const char* MapRegionCode() { return gRegionCode; }

void SetMapRegionCode(const char* code) { std::snprintf(gRegionCode, sizeof gRegionCode, "%s", code ? code : ""); }

}  // namespace ostrel
