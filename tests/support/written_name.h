// A name as the street-name labeler writes it, found in the map image by
// its glyphs (the suites that judge names on a drawn map share it).
#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "platform/gdi/bitmap16.h"
#include "platform/gui/text/font_chain.h"
#include "platform/gui/text/text_codec.h"

namespace ostrel::testing {

// A name as the street-name labeler writes it, looked for in the map image
// by its glyphs: each character drawn at its own text position with its
// halo one pixel further along and across; along x each character lies at
// most a pixel above or below the one before (a sloping street), rotated
// text reads upwards with each character at most a pixel left or right of
// the one before. It is found whole in a window when every glyph pixel lies
// inside the window in black, and every halo pixel on the image that the
// next character does not cover is white.
class WrittenName {
 public:
  WrittenName(const std::string& text, const MapFont* font) {
    const bool doubleByte = IsDoubleByteMapText(font);
    for (int i = 0; i < int(text.size());) {
      const gui::DecodedChar c = gui::DecodeCharAt(text.data() + i, int(text.size()) - i, doubleByte);
      i += c.bytes;
      Glyph g;
      gui::GlyphRef glyph;
      if (gui::FindGlyph(font, c, glyph)) {
        g.width = glyph.width;
        const int rows = std::min<int>(glyph.font->height, font->height);
        auto ink = [&](int a, int b) {
          if (a < 0 || b < 0 || a >= g.width || b >= rows) return false;
          const int bit = glyph.column + a;
          return (glyph.font->strip[size_t(b) * glyph.font->bytesPerLine + size_t(bit >> 3)] & (0x80 >> (bit & 7))) != 0;
        };
        for (int b = 0; b < rows; ++b) {
          for (int a = 0; a < g.width; ++a) {
            if (ink(a, b)) g.ink.emplace_back(a, b);
            if (ink(a - 1, b - 1) && !ink(a, b)) g.halo.emplace_back(a, b);
          }
        }
        for (int a = 1; a < g.width; ++a) {
          if (ink(a - 1, rows - 1)) g.halo.emplace_back(a, rows);
        }
      }
      glyphs_.push_back(g);
    }
  }

  // The text positions at which the name is found whole in the window,
  // written along x.
  std::vector<std::pair<int, int>> AlongXIn(const std::vector<uint32_t>& image, const SurfaceRect& window) const {
    std::vector<std::pair<int, int>> found;
    for (int y = window.top; y <= window.bottom; ++y)
      for (int x = window.left; x <= window.right; ++x)
        if (!glyphs_.empty() && Chain(image, window, 0, x, y, false)) found.emplace_back(x, y);
    return found;
  }
  int Width() const {
    int width = 0;
    for (const Glyph& g : glyphs_) width += g.width;
    return width;
  }

  // How many times the name is found whole in the window.
  int WholeIn(const std::vector<uint32_t>& image, const SurfaceRect& window) const {
    if (glyphs_.empty()) return 0;
    int found = 0;
    for (const bool rotated : {false, true}) {
      for (int y = window.top - kSide / 8; y <= window.bottom + kSide / 8; ++y) {
        for (int x = window.left - kSide / 8; x <= window.right; ++x) {
          if (Chain(image, window, 0, x, y, rotated)) ++found;
        }
      }
    }
    return found;
  }

 private:
  static constexpr int kSide = 384;
  struct Glyph {
    int width = 0;
    std::vector<std::pair<int, int>> ink, halo;  // (along, across)
  };

  static bool Matches(const std::vector<uint32_t>& image, const SurfaceRect& window, const Glyph& g, int x, int y,
                      bool rotated) {
    const uint32_t black = gdi::Rgb555ToRgb888(GetMapCanvas().LogicalPixel(3));
    const uint32_t white = gdi::Rgb555ToRgb888(GetMapCanvas().LogicalPixel(0));
    auto at = [&](std::pair<int, int> p) {
      return rotated ? std::pair<int, int>{x + p.second, y - p.first} : std::pair<int, int>{x + p.first, y + p.second};
    };
    for (const auto& p : g.ink) {
      const auto [px, py] = at(p);
      if (px < window.left || px > window.right || py < window.top || py > window.bottom) return false;
      if (image[size_t(py) * kSide + size_t(px)] != black) return false;
    }
    for (const auto& p : g.halo) {
      const auto [px, py] = at(p);
      if (px < 0 || py < 0 || px >= kSide || py >= kSide) continue;
      if (image[size_t(py) * kSide + size_t(px)] != white) return false;
    }
    return true;
  }

  bool Chain(const std::vector<uint32_t>& image, const SurfaceRect& window, size_t i, int x, int y,
             bool rotated) const {
    if (i == glyphs_.size()) return true;
    const Glyph& g = glyphs_[i];
    if (!Matches(image, window, g, x, y, rotated)) return false;
    for (const int step : {0, -1, 1}) {
      if (rotated ? Chain(image, window, i + 1, x + step, y - g.width, rotated)
                  : Chain(image, window, i + 1, x + g.width, y + step, rotated)) {
        return true;
      }
    }
    return false;
  }

  std::vector<Glyph> glyphs_;
};

}  // namespace ostrel::testing
