// The built-in symbols of the point-symbol table: 4 x 4 dots and city
// marks, an 8 x 8 major-city mark, nine 13 x 13 symbols (airport, navigation
// aid, buoy, lighthouse, marina, obstruction, train, bus and ferry
// stations), three 18 x 16 highway shields (interstate, national route,
// state) and seven number plates 12 to 36 pixels wide and 12 high.
//
// Each is a 4-bit MapBitmap image with a mask of the same size. Symbols are
// copied to the map with white as the transparent colour, so the images use
// logical colour 0 only where the map shows through (the mask holds 15
// there and 0 under the symbol).
#pragma once
#include <cstdint>

namespace ostrel {

struct MapSymbol;

// The symbol of point-symbol code 0..33, or null for a code without one.
const MapSymbol* BuiltInPointSymbol(uint32_t code);

}  // namespace ostrel
