// Colour and style names of the map configuration. Colours are the logical
// colours 0-15 of the map canvas; style codes mean what their user (point
// symbol, line, fill, font or shield) makes of them.
#pragma once
#include <cstdint>
#include <string_view>

namespace ostrel {

inline constexpr uint8_t kDefaultMapColor = 3;  // black

// The colour of a name (exact case); "CUST_COLOR1".."CUST_COLOR6" give 9..14.
uint8_t ColorFromName(std::string_view name);
// The style code of a name (exact case), 0 when unknown.
uint16_t StyleFromName(std::string_view name);

// The names the map-set loader uses.
inline uint8_t ParseColourName(std::string_view name) { return ColorFromName(name); }
inline uint16_t ParseStyleName(std::string_view name) { return StyleFromName(name); }

}  // namespace ostrel
