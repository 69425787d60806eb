// The small pictures the kit's own widgets show (scroll arrows, the close
// button, the check mark), and the painting of palette bitmaps in which index
// 255 is transparent.
#pragma once
#include "platform/gui/core/display.h"

namespace ostrel::gui {

constexpr uint8_t kIconTransparent = 255;

enum class GuiArrow { kUp, kDown, kLeft, kRight };

const GuiBitmap& KitArrowBitmap(GuiArrow direction);
const GuiBitmap& KitCloseBitmap();
const GuiBitmap& KitCheckBitmap();

// Paints a bitmap with its top-left corner at (x, y), clipped to the current
// clip; pixels of index 255 (or the bitmap's transparent index) are skipped.
void PaintIcon(GuiDisplay& display, int x, int y, const GuiBitmap& bitmap);

}  // namespace ostrel::gui
