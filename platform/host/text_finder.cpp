// Text patterns on the display.
#include "platform/host/text_finder.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/text_fit_check.h"

namespace ostrel::host {
namespace {

// The one display the patterns are drawn on, kept for the process. A
// display's surface is as large as the screen and written white when it is
// made; after each pattern its whole pages are given back (they read as 0
// again: each pattern whitens its own box first), so that a pattern costs
// the memory of its box's rows only, while the program holds all it has.
struct PatternDisplay {
  std::mutex mutex;
  gui::GuiDisplay display;

  PatternDisplay() {
    // Never the program's display: one made before any other would take
    // its place.
    if (gui::GuiDisplay::Instance() == &display) gui::GuiDisplay::SetInstance(nullptr);
    GiveBackPages();
  }
  void GiveBackPages() {
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<uintptr_t>(display.MutableSurface());
    const uintptr_t to = from + size_t(gui::kScreenWidth) * gui::kScreenHeight * sizeof(uint32_t);
    const uintptr_t first = (from + page - 1) / page * page, last = to / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
  }
};

PatternDisplay& ThePatternDisplay() {
  static auto* display = new PatternDisplay;  // never destroyed: patterns may be made as the process ends
  return *display;
}

}  // namespace

void PrepareTextPatterns() { ThePatternDisplay(); }

TextPattern::TextPattern(const char* text, const gui::GuiFont* font) {
  // The words drawn to be looked for are not the program's: the text-fit
  // check must not judge them.
  const gui::TextFitPause unchecked;
  PatternDisplay& scratch = ThePatternDisplay();
  const std::lock_guard lock(scratch.mutex);
  gui::GuiDisplay& display = scratch.display;
  const int w = display.TextWidth(text, font);
  const int boxHeight = display.TextHeight(font);
  // A text wider or taller than the screen is never shown whole.
  if (w <= 0 || w > gui::kScreenWidth || boxHeight > gui::kScreenHeight) return;
  display.FillRect(gui::GuiRect(0, 0, w - 1, std::max(boxHeight, 1) - 1), gui::kColorWhite);
  display.DrawText(0, 0, text, gui::GuiBrush{gui::kColorBlack, gui::kColorWhite, 0}, font);
  struct GiveBack {
    PatternDisplay& scratch;
    ~GiveBack() { scratch.GiveBackPages(); }
  } giveBack{scratch};
  // The rows that carry ink: the empty rows of the text's box may lie under
  // other drawing (a caption's rule).
  int first = boxHeight, last = -1;
  for (int y = 0; y < boxHeight; ++y)
    for (int x = 0; x < w; ++x)
      if (display.GetPixel(x, y) == gui::kColorBlack) {
        first = std::min(first, y);
        last = std::max(last, y);
      }
  if (w <= 0 || last < first) return;
  width_ = w;
  height_ = last - first + 1;
  ink_.resize(size_t(width_) * height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) ink_[size_t(y) * width_ + x] = display.GetPixel(x, first + y) == gui::kColorBlack;
  for (int i = int(ink_.size()) - 1; i >= 0; --i) (ink_[size_t(i)] ? firstInk_ : firstBack_) = i;
}

bool TextPattern::FoundIn(const uint32_t* pixels, const gui::GuiRect& area) const {
  // A text without pixels of the other colour cannot be told from a filled box.
  if (!pixels || width_ <= 0 || firstBack_ < 0) return false;
  const int w = width_, h = height_;
  const uint8_t* ink = ink_.data();
  const int inkAt = (firstInk_ / w) * gui::kScreenWidth + firstInk_ % w;
  const int backAt = (firstBack_ / w) * gui::kScreenWidth + firstBack_ % w;
  const int left = std::max<int>(area.left, 0), top = std::max<int>(area.top, 0);
  const int right = std::min<int>(area.right, gui::kScreenWidth - 1);
  const int bottom = std::min<int>(area.bottom, gui::kScreenHeight - 1);
  for (int oy = top; oy + h - 1 <= bottom; ++oy)
    for (int ox = left; ox + w - 1 <= right; ++ox) {
      // Every glyph pixel in the colour of the first, every other pixel in
      // the colour of the first of them, and the two colours differ.
      const uint32_t* origin = pixels + oy * gui::kScreenWidth + ox;
      const uint32_t inkColour = origin[inkAt], backColour = origin[backAt];
      if (inkColour == backColour) continue;
      bool match = true;
      for (int y = 0; y < h && match; ++y) {
        const uint32_t* row = origin + y * gui::kScreenWidth;
        const uint8_t* mask = ink + y * w;
        for (int x = 0; x < w; ++x) {
          if (row[x] != (mask[x] ? inkColour : backColour)) {
            match = false;
            break;
          }
        }
      }
      if (match) return true;
    }
  return false;
}

bool TextPattern::FoundIn(const uint32_t* pixels) const {
  return FoundIn(pixels, gui::GuiRect(0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1));
}

AnyFontText::AnyFontText(const std::string& text) {
  for (int i = 0; i < gui::kNamedFontSlotCount; ++i)
    patterns_.emplace_back(text.c_str(), gui::BuiltInFont(gui::BuiltInFontId(i)));
}

bool AnyFontText::FoundIn(const uint32_t* pixels, const gui::GuiRect& area) const {
  return std::any_of(patterns_.begin(), patterns_.end(), [&](const TextPattern& p) { return p.FoundIn(pixels, area); });
}

bool AnyFontText::FoundIn(const uint32_t* pixels) const {
  return FoundIn(pixels, gui::GuiRect(0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1));
}

}  // namespace ostrel::host
