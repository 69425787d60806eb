// The built-in fonts: the 18 named Latin-1 slots with their pixel heights and
// weights, and the two Japanese (Shift-JIS) fonts. Shared by the font
// generator (which renders them at build time) and the kit's font lookup.
#pragma once

namespace ostrel::gui {

struct BuiltInFontSpec {
  const char* name;
  int height;  // pixels
  bool bold;
  int last;    // last single-byte code
  int ascent;  // 0 = from the typeface's metrics
  int descent;
};

inline constexpr BuiltInFontSpec kLatinFontSpecs[] = {
    {"Arial_11", 14, false, 254, 0, 0},
    {"Arial_15", 16, false, 254, 14, 3},
    {"B11Arial", 13, true, 254, 0, 0},
    {"BArial_13", 15, true, 254, 0, 0},
    {"BArial_15", 18, true, 254, 0, 0},
    {"BArial_16", 19, true, 254, 0, 0},
    {"BArial_19", 21, true, 254, 0, 0},
    {"BArial_21", 24, true, 254, 0, 0},
    {"BArial_32", 37, true, 254, 0, 0},
    {"ComicSans8", 12, false, 254, 0, 0},
    {"ComicSans16", 23, false, 254, 0, 0},
    {"ComicSansBold8", 12, true, 254, 0, 0},
    {"ComicSansBold9", 14, true, 254, 0, 0},
    {"ComicSansBold16", 23, true, 254, 0, 0},
    {"Small8", 10, false, 254, 0, 0},
    {"Small9", 11, false, 254, 0, 0},
    {"Small8_bold", 10, true, 126, 0, 0},
    {"Small9_bold", 11, true, 254, 0, 0},
};
inline constexpr int kLatinFontCount = int(sizeof kLatinFontSpecs / sizeof kLatinFontSpecs[0]);

inline constexpr BuiltInFontSpec kJapaneseFontSpecs[] = {
    {"Japanese12", 12, false, 254, 0, 0},
    {"Japanese16", 16, false, 255, 0, 0},
};
inline constexpr int kJapaneseFontCount = 2;

// Unit signs drawn at codes 1..18 of every built-in font: the short text
// drawn small after a value. An empty text leaves the code without a glyph.
inline constexpr const char* kUnitSignTexts[19] = {
    "",      // 0
    "mi",    // 1 miles
    "nm",    // 2 nautical miles
    "km",    // 3 kilometres
    "mph",   // 4 miles per hour
    "kt",    // 5 knots
    "km/h",  // 6 kilometres per hour
    "ft",    // 7 feet
    "m",     // 8 metres
    "",      // 9 (none)
    "\xB0M", // 10 degrees magnetic
    "\xB0T", // 11 degrees true
    "\xB0",  // 12 degrees
    "AM",    // 13
    "PM",    // 14
    "mil",   // 15 mils
    "milT",  // 16 mils true
    "milM",  // 17 mils magnetic
    "yd",    // 18 yards
};
inline constexpr int kFirstUnitSign = 1;
inline constexpr int kLastUnitSign = 18;

}  // namespace ostrel::gui
