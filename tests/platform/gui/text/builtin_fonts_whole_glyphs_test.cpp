// Every glyph of the built-in Latin-1 fonts is whole in its cell: a
// character inks as many pixels in the kit's font as the typeface the font
// was rendered from gives it at the font's size (FreeType, monochrome), so
// no accent of a capital and no descender is cut off by the font's own
// row, where no check of the drawn texts could see it. The size is found
// from the printable ASCII, whose ink the two must agree on.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "platform/gui/core/display.h"
#include "platform/gui/fonts/font_slots.h"
#include "platform/gui/text/builtin_fonts.h"

namespace ostrel::gui {
namespace builtin_fonts_whole_glyphs {

// The pixels one character inks in the kit's font.
// The pixels one character inks in the kit's font, drawn with room around
// its cell.
int KitInk(GuiDisplay& d, const GuiFont* f, int code) {
  constexpr int kTop = 40, kWidth = 80;
  d.FillRect(GuiRect(0, 0, kWidth - 1, kTop + 2 * f->height), kColorWhite);
  const char text[2] = {char(code), 0};
  d.DrawText(0, kTop, text, GuiBrush{kColorBlack, kColorWhite, 0}, f);
  int n = 0;
  for (int y = 0; y <= kTop + 2 * f->height; ++y) {
    for (int x = 0; x < kWidth; ++x) n += d.Surface()[size_t(y) * kScreenWidth + size_t(x)] == kGuiPalette[kColorBlack];
  }
  return n;
}

class Typeface {
 public:
  explicit Typeface(const char* path) {
    ok_ = FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, path, 0, &face_) == 0;
  }
  ~Typeface() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;
  bool Ok() const { return ok_; }

  // The pixels the character inks at the pixel size; -1 without a glyph.
  int Ink(int pixelSize, int code) const {
    if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize)) != 0) return -1;
    const FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(code));
    if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return -1;
    const FT_Bitmap& bm = face_->glyph->bitmap;
    int n = 0;
    for (unsigned r = 0; r < bm.rows; ++r) {
      const uint8_t* row = bm.buffer + r * unsigned(bm.pitch);
      for (unsigned c = 0; c < bm.width; ++c) n += (row[c >> 3] & (0x80 >> (c & 7))) != 0;
    }
    return n;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

// The letters and signs whose ink the test compares (codes without a glyph
// in the typeface are left out).
bool Compared(int code) { return (code > 32 && code < 127) || (code >= 161 && code != 173); }

class BuiltInFontsWholeGlyphs : public ::testing::TestWithParam<int> {};

TEST_P(BuiltInFontsWholeGlyphs, EveryCharacterInksAsManyPixelsAsItsTypefaceGivesIt) {
  const BuiltInFontSpec& spec = kLatinFontSpecs[GetParam()];
  const Typeface face(spec.bold ? OSTREL_FONT_BOLD : OSTREL_FONT_REGULAR);
  ASSERT_TRUE(face.Ok()) << spec.name;
  const GuiFont* font = BuiltInFont(BuiltInFontId(GetParam()));
  ASSERT_NE(font, nullptr);
  GuiDisplay display;
  int size = 0;
  for (int z = spec.height; z > 4 && size == 0; --z) {
    bool same = true;
    for (int code = 33; code < 127 && same; ++code) same = face.Ink(z, code) == KitInk(display, font, code);
    if (same) size = z;
  }
  ASSERT_GT(size, 0) << spec.name << ": no size of the typeface inks its ASCII alike";
  std::string cut;
  for (int code = 0; code <= spec.last; ++code) {
    if (!Compared(code)) continue;
    const int expected = face.Ink(size, code);
    if (expected < 0) continue;
    const int drawn = KitInk(display, font, code);
    if (drawn != expected) {
      char entry[48];
      std::snprintf(entry, sizeof entry, " \\x%02X (%d of %d)", code, drawn, expected);
      cut += entry;
    }
  }
  EXPECT_EQ(cut, "") << spec.name << " at " << size << " pixels draws these characters cut (pixels drawn of the"
                     << " typeface's):";
}

INSTANTIATE_TEST_SUITE_P(Latin, BuiltInFontsWholeGlyphs, ::testing::Range(0, kLatinFontCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(kLatinFontSpecs[info.param].name);
                         });

}  // namespace builtin_fonts_whole_glyphs
}  // namespace ostrel::gui
