// Pictures of the kit's own widgets, drawn from small character maps.
#include "platform/gui/core/gui_kit_bitmaps.h"

#include <cstring>

namespace ostrel::gui {

namespace {

// '#' is black, anything else transparent.
GuiBitmap FromMap(const char* const* rows, int height) {
  // The first row sets the width of the whole map. The other rows must be as long and height must
  // equal the number of rows, because the loops index the map by these two alone.
  const int width = int(std::strlen(rows[0]));
  GuiBitmap bitmap(width, height, kIconTransparent);
  bitmap.transparent = kIconTransparent;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pixels lie row by row: in kUp, nine wide, the '#' at row 1, column 3 becomes pixel 1 * 9 +
      // 3 = 12.
      if (rows[y][x] == '#') bitmap.pixels[size_t(y) * width + x] = kColorBlack;
    }
  }
  return bitmap;
}

constexpr const char* kUp[] = {
    "....#....", "...###...", "..#####..", ".#######.", "#########",
};
constexpr const char* kDown[] = {
    "#########", ".#######.", "..#####..", "...###...", "....#....",
};
constexpr const char* kLeft[] = {
    "....#", "...##", "..###", ".####", "#####", ".####", "..###", "...##", "....#",
};
constexpr const char* kRight[] = {
    "#....", "##...", "###..", "####.", "#####", "####.", "###..", "##...", "#....",
};
constexpr const char* kClose[] = {
    "##......##", "###....###", ".###..###.", "..######..", "...####...",
    "...####...", "..######..", ".###..###.", "###....###", "##......##",
};
constexpr const char* kCheck[] = {
    ".......#", "......##", "#....##.", "##..##..", ".####...", "..##....",
};

}  // namespace

// The first call builds all four pictures, whichever is asked for. They are static, so the
// references stay good after the call, and the scroll bar can hand their addresses to its buttons.
const GuiBitmap& KitArrowBitmap(GuiArrow direction) {
  static const GuiBitmap up = FromMap(kUp, 5);
  static const GuiBitmap down = FromMap(kDown, 5);
  static const GuiBitmap left = FromMap(kLeft, 9);
  static const GuiBitmap right = FromMap(kRight, 9);
  switch (direction) {
    case GuiArrow::kUp: return up;
    case GuiArrow::kDown: return down;
    case GuiArrow::kLeft: return left;
    case GuiArrow::kRight: break;
  }
  return right;
}

const GuiBitmap& KitCloseBitmap() {
  static const GuiBitmap close = FromMap(kClose, 10);
  return close;
}

const GuiBitmap& KitCheckBitmap() {
  static const GuiBitmap check = FromMap(kCheck, 6);
  return check;
}

void PaintIcon(GuiDisplay& display, int x, int y, const GuiBitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return;
  // A bitmap with fewer pixels than its size calls for is not painted at all, which keeps the
  // index below in range.
  if (bitmap.pixels.size() < size_t(bitmap.width) * size_t(bitmap.height)) return;
  for (int row = 0; row < bitmap.height; ++row) {
    for (int col = 0; col < bitmap.width; ++col) {
      const uint8_t c = bitmap.pixels[size_t(row) * bitmap.width + col];
      // Tested on the whole byte, before the mask: 255 & 0x0F is 15 and would be painted as a
      // colour.
      if (c == kIconTransparent || c == bitmap.transparent) continue;
      display.PutPixel(x + col, y + row, GuiColor(c & 0x0F));
    }
  }
}

}  // namespace ostrel::gui
