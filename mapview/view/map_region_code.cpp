#include "mapview/view/map_region_code.h"

namespace ostrel {

char (&MapRegionCode())[kMapRegionCodeBytes] {
  static char code[kMapRegionCodeBytes] = {};
  return code;
}

}  // namespace ostrel
