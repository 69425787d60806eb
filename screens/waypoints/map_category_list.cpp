#include "screens/waypoints/map_category_list.h"

namespace ostrel {

MapCategoryList::MapCategoryList(const MapSet& /*set*/) {}

void MapCategoryList::ApplyDisplayFlags(const uint8_t* /*flags*/) {}

}  // namespace ostrel
