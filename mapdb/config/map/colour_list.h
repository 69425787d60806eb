// Colour lists of the map configuration: per attribute value (or per local
// layer number for LAY_COLOR and LAY_COLOR4BITS) the style or symbol code
// and the logical colour (0-15) an object is drawn with. A list is read from
// a key and its continuation keys (KEY, KEY1 .. KEY9); it keeps the entries
// of one contiguous index range, unset entries holding style 0xFFFF and
// colour 0xFF.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "mapdb/config/map/map_config.h"

namespace ostrel {

class ConfigReader;

inline constexpr uint16_t kEmptyColourList = 32767;
inline constexpr uint32_t kColourListSlots = 1024;  // indexes 0..1023
inline constexpr uint16_t kUnsetColourStyle = 0xFFFF;
inline constexpr uint8_t kUnsetColour = 0xFF;

struct ColourEntry {
  uint16_t Style;
  uint8_t Colour;
  uint8_t Spare;
};
static_assert(sizeof(ColourEntry) == 4);

class ColourList : public LayerColorOverrides {
 public:
  ColourList() = default;
  ColourList(const ColourList&) = delete;
  ColourList& operator=(const ColourList&) = delete;

  // Replaces the content with the lists of section/key and its continuation
  // keys. With noColour the entries carry no colour name (all get colour 3).
  void Load(ConfigReader* reader, std::string_view section, std::string_view key, bool noColour);
  void Free();

  // The entry of an attribute value, or null outside first..last.
  const ColourEntry* Entry(uint32_t index) const;

  bool Empty() const override { return entries_ == nullptr; }
  // The style and colour of an entry that was given.
  bool Lookup(uint16_t index, uint16_t& style, uint8_t& colour) const override;

  uint16_t First = kEmptyColourList;
  uint16_t Last = 0;

 private:
  std::unique_ptr<ColourEntry[]> entries_;
};

}  // namespace ostrel
