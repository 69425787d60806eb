// The sorted list of the map set's named point-of-interest categories, and
// the display flag of each (the MapCategoryDisplayFlags setting). Not built
// yet: the categories live in the attribute database, which does not exist
// yet, so the list is empty and applying flags changes nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

class MapSet;

class MapCategoryList {
 public:
  // Built over all map groups of the set.
  explicit MapCategoryList(const MapSet& set);

  // Applies the per-category flags (the settings' array when null) to the
  // map's category records.
  void ApplyDisplayFlags(const uint8_t* flags);
  uint16_t Count() const { return uint16_t(entries_.size()); }

 private:
  struct Entry {
    std::string Name;
  };
  std::vector<Entry> entries_;
};

}  // namespace ostrel
