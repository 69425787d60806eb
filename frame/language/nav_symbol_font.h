// The built-in navigation symbol font: a 10-pixel bitmap font of 127 glyphs
// (codes 0..126) that the navigation pages draw their markers with.
//
//  - glyph n + 1 (n = 0..41) draws waypoint icon n at 10 x 10 pixels, after
//    the icon table's pictures; glyph 1 (icon "Default") is the destination
//    target: a 7 x 7 square with a cross through its middle that overhangs
//    each side by one pixel;
//  - "a" and "`" are the turn marks, 5 x 6 hollow squares;
//  - "x" (the sun), "y" (the moon) and "w" are blank, 1, 3 and 4 pixels wide,
//    so that a custom font may give them shapes;
//  - every other glyph is blank and 0 pixels wide.
//
// Screens reach it through the font role NavSymbolFont (font_roles.h), which
// a custom fonts file can take over.
#pragma once
#include "platform/gui/base/gui_types.h"

namespace ostrel {

constexpr int kNavSymbolFontHeight = 10;
constexpr int kNavSymbolGlyphCount = 127;
constexpr char kNavSymbolTarget = 1;
constexpr char kNavSymbolTurnRight = 'a';  // shown at the left edge for a turn to the right
constexpr char kNavSymbolTurnLeft = '`';
constexpr char kNavSymbolSun = 'x';
constexpr char kNavSymbolMoon = 'y';
constexpr char kNavSymbolBlank4 = 'w';

// The glyph of waypoint icon n (0..41); icon 0's for any other n.
constexpr char NavSymbolOfIcon(int icon) { return static_cast<char>(icon >= 0 && icon < 42 ? icon + 1 : 1); }

const gui::GuiFont* BuiltInNavSymbolFont();

}  // namespace ostrel
