// Basic value types of the GUI kit: rectangles, points, brushes, palette
// colours and the bitmap font record.
#pragma once
#include <algorithm>
#include <cstdint>

namespace ostrel::gui {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;

// Every colour of the user interface is an index into this 16-entry palette.
using GuiColor = uint8_t;
constexpr int kPaletteSize = 16;
extern const uint32_t kGuiPalette[kPaletteSize];  // 0x00RRGGBB
// The palette colour nearest to an RGB value (0x00RRGGBB) by the sum of
// squared channel differences; the lower index on equal sums.
GuiColor NearestPaletteColor(uint32_t rgb);
enum : GuiColor {
  kColorWhite = 0, kColorDarkGray = 1, kColorGray = 2, kColorBlack = 3, kColorBlue = 4,
  kColorGreen = 5, kColorCyan = 6, kColorRed = 7, kColorYellow = 8, kColorCream = 9,
  kColorPaleGreen = 10, kColorPaleBlue = 11, kColorOrange = 12, kColorDarkRed = 13,
  kColorSteelBlue = 14, kColorMagenta = 15,
};

struct GuiPoint {
  int16_t x = 0;
  int16_t y = 0;
};

// Inclusive rectangle: (0, 0, 239, 319) is the whole screen.
struct GuiRect {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = -1;
  int16_t bottom = -1;

  constexpr GuiRect() = default;
  constexpr GuiRect(int l, int t, int r, int b)
      : left(int16_t(l)), top(int16_t(t)), right(int16_t(r)), bottom(int16_t(b)) {}
  constexpr int Width() const { return right - left + 1; }
  constexpr int Height() const { return bottom - top + 1; }
  constexpr bool IsEmpty() const { return right < left || bottom < top; }
  constexpr bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  constexpr bool Overlaps(const GuiRect& o) const {
    return !(o.left > right || o.right < left || o.top > bottom || o.bottom < top);
  }
  constexpr GuiRect Intersect(const GuiRect& o) const {
    return GuiRect(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom));
  }
  constexpr GuiRect Shifted(int dx, int dy) const { return GuiRect(left + dx, top + dy, right + dx, bottom + dy); }
  constexpr GuiRect Inflated(int n) const { return GuiRect(left - n, top - n, right + n, bottom + n); }
  constexpr bool operator==(const GuiRect&) const = default;
};

// The whole screen.
constexpr GuiRect kScreenRect(0, 0, kScreenWidth - 1, kScreenHeight - 1);

// Brush of the drawing functions: outline (or text) colour, fill (or text
// background) colour, and whether the fill is painted.
struct GuiBrush {
  GuiColor lineColor = kColorBlack;
  GuiColor fillColor = kColorWhite;
  uint8_t flags = 0;
};
constexpr uint8_t kBrushFill = 0x01;

// The kit's bitmap font record. A font may chain to a second record for a
// second range of codes (the half-width katakana of the Japanese fonts, the
// double-byte range). The strip holds `height` rows of `bytesPerLine` bytes,
// pixels most significant bit first, glyphs side by side; the glyph of code c
// spans columns offsets[c - first] .. offsets[c - first + 1] - 1.
struct GuiFont {
  uint8_t type = 1;  // 1 = offset table; 2 = widths by a scale formula
  uint8_t ascent = 0;
  uint8_t descent = 0;
  uint8_t height = 0;
  uint16_t bytesPerLine = 0;
  uint16_t first = 0;
  uint16_t last = 0;
  const uint16_t* offsets = nullptr;  // last - first + 2 entries
  const GuiFont* next = nullptr;
  const uint8_t* strip = nullptr;
};

}  // namespace ostrel::gui
