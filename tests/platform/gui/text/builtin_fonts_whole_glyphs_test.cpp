// Every glyph of the built-in Latin fonts (the map's code page, Windows-1252)
// is whole in its cell: a character inks as many pixels in the kit's font as
// the typeface the font was rendered from gives it at the font's size
// (FreeType, monochrome), so no accent of a capital and no descender is cut
// off by the font's own row, where no check of the drawn texts could see it,
// and no letter of the code page (S with caron, the curly quotes) is missing. The size is found
// from the printable ASCII, whose ink the two must agree on. FreeType is
// loaded by the test alone, so that no other test's process maps it.
#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "platform/gui/core/display.h"
#include "platform/gui/fonts/font_slots.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/win/code_page.h"
#include "platform/win/win_constants.h"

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

// FreeType, loaded for this test only.
class FreeType {
 public:
  FreeType() : handle_(dlopen(OSTREL_FREETYPE_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) return;
    Find(init, "FT_Init_FreeType");
    Find(done, "FT_Done_FreeType");
    Find(newFace, "FT_New_Face");
    Find(doneFace, "FT_Done_Face");
    Find(setPixelSizes, "FT_Set_Pixel_Sizes");
    Find(charIndex, "FT_Get_Char_Index");
    Find(loadGlyph, "FT_Load_Glyph");
  }
  ~FreeType() {
    if (handle_) dlclose(handle_);
  }
  FreeType(const FreeType&) = delete;
  FreeType& operator=(const FreeType&) = delete;
  bool Ok() const { return handle_ && init && done && newFace && doneFace && setPixelSizes && charIndex && loadGlyph; }

  decltype(&FT_Init_FreeType) init = nullptr;
  decltype(&FT_Done_FreeType) done = nullptr;
  decltype(&FT_New_Face) newFace = nullptr;
  decltype(&FT_Done_Face) doneFace = nullptr;
  decltype(&FT_Set_Pixel_Sizes) setPixelSizes = nullptr;
  decltype(&FT_Get_Char_Index) charIndex = nullptr;
  decltype(&FT_Load_Glyph) loadGlyph = nullptr;

 private:
  template <typename F>
  void Find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(handle_, name));
  }
  void* handle_;
};

class Typeface {
 public:
  Typeface(const FreeType& ft, const char* path) : ft_(ft) {
    ok_ = ft.Ok() && ft.init(&lib_) == 0 && ft.newFace(lib_, path, 0, &face_) == 0;
  }
  ~Typeface() {
    if (face_) ft_.doneFace(face_);
    if (lib_) ft_.done(lib_);
  }
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;
  bool Ok() const { return ok_; }

  // The pixels the character inks at the pixel size; -1 without a glyph.
  int Ink(int pixelSize, int code) const {
    if (ft_.setPixelSizes(face_, 0, FT_UInt(pixelSize)) != 0) return -1;
    const FT_UInt index = ft_.charIndex(face_, FT_ULong(code));
    if (index == 0 || ft_.loadGlyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return -1;
    const FT_Bitmap& bm = face_->glyph->bitmap;
    int n = 0;
    for (unsigned r = 0; r < bm.rows; ++r) {
      const uint8_t* row = bm.buffer + r * unsigned(bm.pitch);
      for (unsigned c = 0; c < bm.width; ++c) n += (row[c >> 3] & (0x80 >> (c & 7))) != 0;
    }
    return n;
  }

 private:
  const FreeType& ft_;
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

// The character of a byte of the map's code page (Windows-1252), as the
// program converts it; 0 for a byte without one.
int CodePageCharacter(int code) {
  const char byte = char(code);
  char16_t unit = 0;
  return win::MultiByteToWideChar(win::kCodePageWestern, &byte, 1, &unit, 1) == 1 ? int(unit) : 0;
}

// The letters and signs whose ink the test compares: printable ASCII, the
// code page's letters and signs of 0x80..0x9F and Latin-1's from 0xA1 (codes
// without a glyph in the typeface are left out).
bool Compared(int code) { return (code > 32 && code < 127) || (code >= 0x80 && code != 0xA0 && code != 0xAD); }

class BuiltInFontsWholeGlyphs : public ::testing::TestWithParam<int> {};

TEST_P(BuiltInFontsWholeGlyphs, EveryCharacterInksAsManyPixelsAsItsTypefaceGivesIt) {
  const BuiltInFontSpec& spec = kLatinFontSpecs[GetParam()];
  const FreeType freeType;
  ASSERT_TRUE(freeType.Ok()) << OSTREL_FREETYPE_LIBRARY;
  const Typeface face(freeType, spec.bold ? OSTREL_FONT_BOLD : OSTREL_FONT_REGULAR);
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
    if (!Compared(code) || CodePageCharacter(code) == 0) continue;
    const int expected = face.Ink(size, CodePageCharacter(code));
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
