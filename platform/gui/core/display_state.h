// Internal state of GuiDisplay, shared by the files that implement it
// (brackets and pixels, shapes, bitmaps, text). Not for widgets.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gui/core/display.h"
#include "platform/gui/core/text_fit_check.h"

namespace ostrel::gui {

struct GuiDisplay::State {
  std::vector<uint32_t> surface = std::vector<uint32_t>(size_t(kScreenWidth) * kScreenHeight, kGuiPalette[kColorWhite]);
  GuiRect clip = GuiRect(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  std::vector<GuiRect> savedClips;  // one per open BeginDraw
  int updateNesting = 0;
  bool changed = false;
  uint64_t generation = 0;
  GuiRect invalid;  // empty when nothing is invalid
  uint64_t invalidations = 0;
  GuiBitmap* target = nullptr;
  GuiRect screenClip;  // the screen clip while a bitmap is the target

  GuiRect TargetRect() const {
    return target ? GuiRect(0, 0, target->width - 1, target->height - 1)
                  : GuiRect(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  }
  // The part of the box (inclusive, any int range) inside the clip.
  GuiRect ClipBox(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    if (clip.IsEmpty() || right < clip.left || left > clip.right || bottom < clip.top || top > clip.bottom) {
      return GuiRect();
    }
    return GuiRect(int(std::max<int64_t>(left, clip.left)), int(std::max<int64_t>(top, clip.top)),
                   int(std::min<int64_t>(right, clip.right)), int(std::min<int64_t>(bottom, clip.bottom)));
  }
  // A change to the screen surface: seen by the host at once outside any
  // bracket, else when the outermost bracket ends.
  void NoteSurfaceChange() {
    if (savedClips.empty() && updateNesting == 0) {
      changed = false;
      ++generation;
    } else {
      changed = true;
    }
  }
  // Writes one pixel of a palette colour when it lies inside the clip.
  void Plot(int x, int y, GuiColor c) {
    if (!clip.Contains(x, y)) return;
    if (target) {
      target->pixels[size_t(y) * target->width + x] = c;
    } else {
      if (ScreenInkTracked()) NoteScreenPaint(x, y, surface.data());
      surface[size_t(y) * kScreenWidth + x] = kGuiPalette[c & 0x0F];
    }
  }
  // A glyph pixel of a text: the text-fit check has taken its place already.
  void PlotInk(int x, int y, GuiColor c) {
    if (!clip.Contains(x, y)) return;
    if (target) {
      target->pixels[size_t(y) * target->width + x] = c;
    } else {
      surface[size_t(y) * kScreenWidth + x] = kGuiPalette[c & 0x0F];
    }
  }
  // Writes pixels x0..x1 of row y (any order), clipped.
  void Span(int x0, int x1, int y, GuiColor c) {
    if (x0 > x1) std::swap(x0, x1);
    if (y < clip.top || y > clip.bottom) return;
    x0 = std::max(x0, int(clip.left));
    x1 = std::min(x1, int(clip.right));
    for (int x = x0; x <= x1; ++x) Plot(x, y, c);
  }
  void Fill(const GuiRect& r, GuiColor c) {
    GuiRect a = r.Intersect(clip);
    for (int y = a.top; y <= a.bottom; ++y) Span(a.left, a.right, y, c);
  }
};

}  // namespace ostrel::gui
