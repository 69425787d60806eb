// The kit's 16-colour palette.
#include "platform/gui/base/gui_types.h"

namespace ostrel::gui {

const uint32_t kGuiPalette[kPaletteSize] = {
    0xFFFFFF,  // 0 white
    0x696969,  // 1 dark grey
    0x7F7F7F,  // 2 grey
    0x000000,  // 3 black
    0x0000FF,  // 4 blue
    0x008000,  // 5 green
    0x00FFFF,  // 6 cyan
    0xFF0000,  // 7 red
    0xFFFF00,  // 8 yellow
    0xF0F0C0,  // 9 cream
    0xC0E0C0,  // 10 pale green
    0xA0E0F0,  // 11 pale blue
    0xFFA500,  // 12 orange
    0xC00000,  // 13 dark red
    0x4682B4,  // 14 steel blue
    0xFF00FF,  // 15 magenta
};

namespace {

int ColorDistance(uint32_t a, uint32_t b) {
  int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
  int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
  int db = int(a & 0xFF) - int(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

GuiColor NearestPaletteColor(uint32_t rgb) {
  GuiColor best = 0;
  for (int i = 1; i < kPaletteSize; ++i) {
    if (ColorDistance(rgb, kGuiPalette[i]) < ColorDistance(rgb, kGuiPalette[best])) best = GuiColor(i);
  }
  return best;
}

}  // namespace ostrel::gui
