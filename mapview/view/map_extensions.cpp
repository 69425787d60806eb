/*
 * Keeps one program-wide copy of the hooks; setting them replaces both pointers together.
 */
#include "mapview/view/map_extensions.h"

namespace ostrel {
namespace {

MapExtensions extensions;

}  // namespace

void SetMapExtensions(const MapExtensions& set) { extensions = set; }

const MapExtensions& GetMapExtensions() { return extensions; }

}  // namespace ostrel
