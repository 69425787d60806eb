// Which OSM tags make which object of the model (docs/map_builder.md has
// the table).
#pragma once
#include <optional>
#include <osmium/osm/tag.hpp>
#include <osmium/tags/tags_filter.hpp>
#include <string>

#include "desktop/osm/osm_model.h"

namespace ostrel::desktop {

// highway=* of a way: its class, or nothing for a highway the map leaves
// out (construction, proposed, platforms, areas).
std::optional<RoadClass> RoadClassOf(const osmium::TagList& tags);

struct PoiKind {
  PoiCategory category;
  std::string kind;  // the tag value, "restaurant"
};
std::optional<PoiKind> PoiKindOf(const osmium::TagList& tags);

std::optional<PlaceKind> PlaceKindOf(const osmium::TagList& tags);
std::optional<AreaKind> AreaKindOf(const osmium::TagList& tags);
std::optional<LineKind> LineKindOf(const osmium::TagList& tags);

// The tags that make an area, for the multipolygon assembler.
osmium::TagsFilter AreaTagsFilter();

}  // namespace ostrel::desktop
