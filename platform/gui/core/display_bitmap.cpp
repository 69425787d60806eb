// GuiDisplay: palette bitmaps (with a transparent index), 1-bpp images and
// scrolling a part of the screen.
#include <cstring>
#include <vector>

#include "platform/gui/core/display.h"
#include "platform/gui/core/display_state.h"

namespace ostrel::gui {

// Copies images into the current target, and moves pixels within it, after cutting the work to the
// clip. The target decides the pixel format: palette indexes in a bitmap, RGB values on the
// screen. Each operation that gets past its early checks ends in MarkChanged, even if no pixel was
// touched.
void GuiDisplay::Bitmap(int x, int y, const GuiBitmap& bm, bool inverted) {
  if (bm.width <= 0 || bm.height <= 0 || bm.pixels.size() < size_t(bm.width) * size_t(bm.height)) return;
  const GuiRect area = state_->ClipBox(x, y, int64_t(x) + bm.width - 1, int64_t(y) + bm.height - 1);
  for (int py = area.top; py <= area.bottom; ++py) {
    for (int px = area.left; px <= area.right; ++px) {
      // A bitmap placed at x = -3 and cut at screen column 0 is read from its column 3 on.
      const uint8_t index = bm.pixels[size_t(py - y) * bm.width + (px - x)];
      if (int(index) == bm.transparent) continue;
      if (!inverted) {
        state_->Plot(px, py, index);
      } else if (state_->target) {
        // A bitmap target can only hold an index, so the index itself is complemented: 3 becomes
        // 12.
        state_->Plot(px, py, uint8_t(~index & 0x0F));
      } else {
        // The complement of an RGB colour may not be in the palette, so it is written straight to
        // the surface.
        state_->surface[size_t(py) * kScreenWidth + px] = ~kGuiPalette[index & 0x0F] & 0xFFFFFF;
      }
    }
  }
  MarkChanged();
}

void GuiDisplay::MonoBitmap(int x, int y, int w, int h, int bytesPerRow, const uint8_t* bits, GuiColor c,
                            bool inverted) {
  if (!bits || w <= 0 || h <= 0 || int64_t(bytesPerRow) * 8 < w) return;
  const GuiRect area = state_->ClipBox(x, y, int64_t(x) + w - 1, int64_t(y) + h - 1);
  for (int py = area.top; py <= area.bottom; ++py) {
    const uint8_t* row = bits + size_t(py - y) * bytesPerRow;
    for (int px = area.left; px <= area.right; ++px) {
      const int col = px - x;
      // Column 10 is tested in byte 1 with mask 0x80 >> 2 = 0x20.
      const bool set = (row[col >> 3] & (0x80 >> (col & 7))) != 0;
      if (set != inverted) state_->Plot(px, py, c);
    }
  }
  MarkChanged();
}

void GuiDisplay::ScrollArea(const GuiRect& r, int dx, int dy, GuiColor fill) {
  const GuiRect area = r.Intersect(state_->clip);
  if (area.IsEmpty()) return;
  const int w = area.Width(), h = area.Height();
  const int stride = state_->target ? state_->target->width : kScreenWidth;
  // Copy the area first, then write every pixel from its source or the fill.
  std::vector<uint32_t> copy(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t at = size_t(area.top + y) * stride + area.left + x;
      copy[size_t(y) * w + x] = state_->target ? state_->target->pixels[at] : state_->surface[at];
    }
  }
  const uint32_t fillValue = state_->target ? fill : kGuiPalette[fill & 0x0F];
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // With dx = 5, column 5 takes the pixel of column 0, and columns 0 to 4 have no source
      // inside the area and get the fill.
      const int64_t sx = int64_t(x) - dx, sy = int64_t(y) - dy;
      const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
      const uint32_t v = inside ? copy[size_t(sy) * w + size_t(sx)] : fillValue;
      const size_t at = size_t(area.top + y) * stride + area.left + x;
      if (state_->target) {
        state_->target->pixels[at] = uint8_t(v);
      } else {
        state_->surface[at] = v;
      }
    }
  }
  MarkChanged();
}

}  // namespace ostrel::gui
