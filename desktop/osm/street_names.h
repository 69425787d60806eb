// Street names into the stored composite form (base, type, prefix, suffix)
// and the street table's word lists, made from the extract's names.
//
// The split is the one the program applies to an entered name, so that a
// name typed as the map shows it finds its record: a prefix is a direction
// word at the start followed by a blank (or ". ") and more; then a suffix,
// then a type, is the last blank-separated word when it is in its list.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "desktop/osm/osm_model.h"
#include "desktop/osm/street_addresses.h"

namespace ostrel::desktop {

// The words a list may hold, in the order the lists keep them.
const std::vector<std::string>& StreetTypeVocabulary();       // "St", "Street", "Ave", ...
const std::vector<std::string>& StreetDirectionVocabulary();  // "N", "S", "E", "W", ...

// The word lists that the names use: a type word that ends a name of more
// than one word, a direction word that begins one (prefixes) or ends one
// (suffixes). Letter case is ignored; the vocabulary's spelling is kept.
StreetWordLists MakeStreetWordLists(const std::vector<std::string>& names);

// The name's parts by the lists (the lists' own spellings for the words).
StreetName SplitStreetName(std::string_view name, const StreetWordLists& words);

// The highways an extract's read collects, kept compact for a large
// extract: every way's node ids and points one after another in two
// arrays (no allocation of its own), each converted name once.
class HighwayStore {
 public:
  // A way of at least two nodes, its name converted (empty: unnamed).
  void Add(int64_t id, RoadClass roadClass, const std::string& name, std::span<const int64_t> nodeIds,
           std::span<const LonLat> points);
  bool Empty() const { return ways_.empty(); }

  struct Way {
    int64_t id = 0;
    size_t first = 0;  // its first node in the arrays
    uint32_t nodes = 0;
    uint32_t name = 0;  // in names
    RoadClass roadClass = RoadClass::kStreet;
  };
  const std::vector<Way>& Ways() const { return ways_; }
  std::span<const int64_t> NodeIds(const Way& way) const { return {nodeIds_.data() + way.first, way.nodes}; }
  std::span<const LonLat> Points(const Way& way) const { return {points_.data() + way.first, way.nodes}; }
  const std::string& Name(const Way& way) const { return names_[way.name]; }
  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<int64_t>& AllNodeIds() const { return nodeIds_; }
  // Gives back the room its arrays grew into beyond their contents.
  void Fit();

 private:
  std::vector<Way> ways_;
  std::vector<int64_t> nodeIds_;
  std::vector<LonLat> points_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, uint32_t> nameIndex_;
};

// model.streets and model.words from the highways, the store given up as
// it is used: each way cut into segments at its inner nodes that another
// way (or the way itself again) uses, grouped into streets by name and
// class in the order they first come; a composite name longer than the
// tables take is reported and (when the sink returns) its base cut. Each
// street's segments take exactly their room.
void BuildStreets(HighwayStore ways, OsmModel& model, const LongNameSink& longName);

}  // namespace ostrel::desktop
