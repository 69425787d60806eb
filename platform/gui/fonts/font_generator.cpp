// Build-time generator of the kit's built-in bitmap fonts.
//
// Renders the 18 Latin slots (the map's code page, Windows-1252: Latin-1 and
// the letters and signs of its 0x80..0x9F) from an outline typeface (regular
// and bold) through FreeType in monochrome, and the two Japanese fonts from bitmap
// typefaces (a full-width and a half-width face per size), mapping Shift-JIS
// codes through iconv (code page 932). Codes 1..18 of every font hold small
// unit signs. Writes one C++ source with the glyph strips, offset tables and
// font records in the kit's font record form.
//
// usage: font_generator OUT.cpp --regular TTF --bold TTF
//                       --ja12 FULL HALF --ja16 FULL HALF
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/fonts/font_slots.h"

namespace {

using ostrel::gui::BuiltInFontSpec;

constexpr int kMaxColumns = 65535;  // offsets are u16

struct Glyph {
  int width = 0;
  std::vector<uint8_t> pixels;  // height x width, 1 = set
};

struct Record {
  int height = 0, ascent = 0, descent = 0, first = 0, last = 0;
  std::vector<Glyph> glyphs;  // last - first + 1
  int Columns() const {
    int n = 0;
    for (const Glyph& g : glyphs) n += g.width;
    return n;
  }
};

struct Font {
  std::vector<Record> records;  // a chain
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "font_generator: %s\n", what.c_str());
  std::exit(1);
}

// The whole of a gzip-compressed file. FreeType can read such files itself,
// but it inflates them again from the start at every backward seek.
std::vector<uint8_t> Inflate(const std::string& path) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) Fail("cannot open " + path);
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  int n = 0;
  while ((n = gzread(in, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + n);
  const bool failed = n < 0;
  gzclose(in);
  if (failed) Fail("cannot read " + path);
  return data;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One typeface at one pixel size.
class Face {
 public:
  Face(FT_Library lib, const std::string& path, int pixelSize) {
    if (EndsWith(path, ".gz")) {
      data_ = Inflate(path);
      if (FT_New_Memory_Face(lib, data_.data(), FT_Long(data_.size()), 0, &face_) != 0) Fail("cannot open " + path);
    } else if (FT_New_Face(lib, path.c_str(), 0, &face_) != 0) {
      Fail("cannot open " + path);
    }
    if (face_->num_fixed_sizes > 0 && !FT_IS_SCALABLE(face_)) {
      FT_Select_Size(face_, 0);
    } else if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize)) != 0) {
      Fail("cannot size " + path);
    }
  }
  ~Face() { FT_Done_Face(face_); }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  int Ascent() const { return int(face_->size->metrics.ascender >> 6); }
  int Descent() const { return int(-face_->size->metrics.descender >> 6); }
  bool Has(uint32_t uni) const { return FT_Get_Char_Index(face_, uni) != 0; }

  // The highest row above the baseline and the lowest below it that the
  // ink of a character reaches (0, 0 without a glyph).
  void InkExtent(uint32_t uni, int& above, int& below) const {
    above = below = 0;
    const FT_UInt index = FT_Get_Char_Index(face_, uni);
    if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
    above = face_->glyph->bitmap_top;
    below = int(face_->glyph->bitmap.rows) - face_->glyph->bitmap_top;
  }

  // Renders a character with its origin at column x of a glyph whose
  // baseline is row `baseline`; grows the glyph to the advance and the ink.
  // A character whose ink reaches above the cell (a capital's accent)
  // closes the blank rows between its accent and its letter, from the
  // letter up, until it fits; ink that still lies outside the cell is
  // counted in `lostInk` and left out.
  bool Draw(uint32_t uni, Glyph& g, int height, int baseline, int x, int* lostInk = nullptr) const {
    const FT_UInt index = FT_Get_Char_Index(face_, uni);
    if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int left = std::max(0, x + slot->bitmap_left);
    const int advance = int((slot->advance.x + 32) >> 6);
    Widen(g, height, std::max(x + advance, left + int(bm.width)));
    const auto set = [&](int r, int c) {
      const uint8_t* row = bm.buffer + r * bm.pitch;
      return bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] & (0x80 >> (c & 7))) != 0 : row[c] >= 128;
    };
    const auto inked = [&](int r) {
      for (int c = 0; c < int(bm.width); ++c) {
        if (set(r, c)) return true;
      }
      return false;
    };
    std::vector<int> ys(bm.rows);
    for (int r = 0; r < int(bm.rows); ++r) ys[size_t(r)] = baseline - slot->bitmap_top + r;
    int firstInk = 0;
    while (firstInk < int(bm.rows) && !inked(firstInk)) ++firstInk;
    for (int gap = int(bm.rows) - 1; gap > firstInk && firstInk < int(bm.rows) && ys[size_t(firstInk)] < 0; --gap) {
      if (inked(gap)) continue;
      for (int r = 0; r < gap; ++r) ++ys[size_t(r)];
    }
    for (int r = 0; r < int(bm.rows); ++r) {
      const int y = ys[size_t(r)];
      for (int c = 0; c < int(bm.width); ++c) {
        if (!set(r, c)) continue;
        if (y < 0 || y >= height) {
          if (lostInk) ++*lostInk;
          continue;
        }
        g.pixels[size_t(y) * g.width + left + c] = 1;
      }
    }
    return true;
  }

  static void Widen(Glyph& g, int height, int width) {
    if (width <= g.width) return;
    std::vector<uint8_t> wider(size_t(height) * width, 0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < g.width; ++x) wider[size_t(y) * width + x] = g.pixels[size_t(y) * g.width + x];
    }
    g.pixels.swap(wider);
    g.width = width;
  }

 private:
  std::vector<uint8_t> data_;  // the inflated file of a memory face
  FT_Face face_ = nullptr;
};

// The unit sign of code `code`: a degree sign at full size and letters at
// about half the height, on the font's baseline, with a pixel of room before.
Glyph UnitSign(int code, const Face& full, const Face& small, int height, int baseline) {
  Glyph g;
  const char* text = ostrel::gui::kUnitSignTexts[code];
  if (!*text) return g;
  int x = 1;
  for (const char* p = text; *p; ++p) {
    const uint8_t ch = uint8_t(*p);
    const Face& face = ch == 0xB0 ? full : small;
    face.Draw(ch, g, height, baseline, x);
    x = g.width;
  }
  Face::Widen(g, height, g.width + 1);
  return g;
}

bool IsUnitSign(int code) { return code >= ostrel::gui::kFirstUnitSign && code <= ostrel::gui::kLastUnitSign; }

// A single byte's character in the map's code page (Windows-1252, whose
// 0x80..0x9F hold letters such as S and Z with caron, the ligature OE, the
// euro sign and the curly quotes, and from 0xA0 on are Latin-1) as a
// Unicode scalar; 0 for a byte the code page leaves without a character.
uint32_t CodePage1252ToUnicode(int code) {
  if (code < 0x80) return uint32_t(code);
  static const iconv_t cd = iconv_open("UTF-32LE", "CP1252");
  if (cd == iconv_t(-1)) Fail("iconv has no CP1252");
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[1] = {char(code)};
  char* inPtr = in;
  size_t inLeft = 1;
  uint8_t out[8] = {};
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || sizeof out - outLeft != 4) return 0;
  return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

// Codes that draw nothing: NUL, the control codes above the unit signs, DEL
// and the bytes of 0x80..0x9F that the code page leaves without a character.
bool IsBlankCode(int code) {
  return code == 0 || (code > 18 && code < 32) || code == 127 || CodePage1252ToUnicode(code) == 0;
}

// Largest pixel size whose ascent and descent fit the height.
int FitPixelSize(FT_Library lib, const std::string& path, int height) {
  for (int size = height; size > 4; --size) {
    Face face(lib, path, size);
    if (face.Ascent() + face.Descent() <= height) return size;
  }
  return 5;
}

// Pads the digits to one width (centred), so that numbers line up in
// columns whatever the hinting did to single advances.
void EqualiseDigits(Record& r) {
  if (r.first > '0' || r.last < '9') return;
  int widest = 0;
  for (int c = '0'; c <= '9'; ++c) widest = std::max(widest, r.glyphs[size_t(c - r.first)].width);
  for (int c = '0'; c <= '9'; ++c) {
    Glyph& g = r.glyphs[size_t(c - r.first)];
    const int before = (widest - g.width) / 2;
    Glyph padded;
    Face::Widen(padded, r.height, widest);
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < g.width; ++x) padded.pixels[size_t(y) * widest + before + x] = g.pixels[size_t(y) * g.width + x];
    }
    g = std::move(padded);
  }
}

Font LatinFont(FT_Library lib, const BuiltInFontSpec& spec, const std::string& path) {
  const int size = FitPixelSize(lib, path, spec.height);
  const Face face(lib, path, size);
  const Face small(lib, path, std::max(6, (spec.height * 11 + 10) / 20));
  // The baseline sits lower than the typeface's ascent where that lets
  // every character's ink, accented capitals and descenders alike, fit the
  // cell.
  int above = 0, below = 0;
  for (int code = 0; code <= spec.last; ++code) {
    if (IsBlankCode(code) || IsUnitSign(code)) continue;
    int a = 0, b = 0;
    face.InkExtent(CodePage1252ToUnicode(code), a, b);
    above = std::max(above, a);
    below = std::max(below, b);
  }
  const int ascentLine = std::min(face.Ascent(), spec.height - 1);
  const int baseline = std::max(ascentLine, std::min(above, spec.height - below));
  Record r;
  r.height = spec.height;
  r.ascent = spec.ascent ? spec.ascent : baseline;
  r.descent = spec.ascent ? spec.descent : spec.height - baseline;
  r.first = 0;
  r.last = spec.last;
  for (int code = 0; code <= spec.last; ++code) {
    Glyph g;
    if (IsUnitSign(code)) {
      g = UnitSign(code, face, small, spec.height, baseline);
    } else if (!IsBlankCode(code)) {
      int lost = 0;
      face.Draw(CodePage1252ToUnicode(code), g, spec.height, baseline, 0, &lost);
      // A glyph cut by its own cell is cut wherever it is drawn, and no
      // check of the drawn texts can see it.
      if (lost > 0) Fail(std::string(spec.name) + ": character " + std::to_string(code) + " does not fit its cell");
    }
    r.glyphs.push_back(std::move(g));
  }
  EqualiseDigits(r);
  if (r.Columns() > kMaxColumns) Fail(std::string(spec.name) + " is too wide");
  return Font{{std::move(r)}};
}

// Shift-JIS code (one or two bytes) to a Unicode scalar; 0 when it has none.
uint32_t ShiftJisToUnicode(int code) {
  static const iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == iconv_t(-1)) Fail("iconv has no CP932");
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
  char in[2];
  size_t inLeft = 0;
  if (code > 0xFF) in[inLeft++] = char(code >> 8);
  in[inLeft++] = char(code & 0xFF);
  char* inPtr = in;
  uint8_t out[8] = {};
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  if (rc == size_t(-1) || inLeft != 0 || sizeof out - outLeft != 4) return 0;
  return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

struct JapaneseFaces {
  const Face& full;
  const Face& half;
  const Face& units;       // outline face at full size, for the degree sign
  const Face& unitLetters; // outline face at the unit letters' size
  int height;
  int baseline;
};

Glyph JapaneseGlyph(const JapaneseFaces& f, uint32_t uni, bool preferHalf, int* lostInk = nullptr) {
  Glyph g;
  const Face& a = preferHalf ? f.half : f.full;
  const Face& b = preferHalf ? f.full : f.half;
  if (uni && !a.Draw(uni, g, f.height, f.baseline, 0, lostInk)) b.Draw(uni, g, f.height, f.baseline, 0, lostInk);
  return g;
}

// A single-byte character: the half-width face's, else the full-width
// face's, else the outline face's at the font's size. As in the Latin
// fonts, a glyph that would lose ink past its cell is refused.
Glyph LatinGlyph(const JapaneseFaces& f, uint32_t uni) {
  int lost = 0;
  Glyph g = JapaneseGlyph(f, uni, true, &lost);
  if (g.width == 0) f.units.Draw(uni, g, f.height, f.baseline, 0, &lost);
  if (lost > 0) Fail("Japanese" + std::to_string(f.height) + ": U+" + std::to_string(uni) + " does not fit its cell");
  return g;
}

enum class RecordKind { kSingles, kKatakana, kDoubleByte };

Glyph JapaneseCode(const JapaneseFaces& f, int code, RecordKind kind) {
  switch (kind) {
    case RecordKind::kSingles:
      if (IsUnitSign(code)) return UnitSign(code, f.units, f.unitLetters, f.height, f.baseline);
      if (IsBlankCode(code)) return Glyph{};
      // ASCII, and the letters of the map's code page: a map's name drawn
      // as single-byte text, and the bytes that the double-byte rules leave
      // single (a name such as "Espa\xF1ol" in a Japanese list).
      return LatinGlyph(f, CodePage1252ToUnicode(code));
    case RecordKind::kKatakana:
      return JapaneseGlyph(f, ShiftJisToUnicode(code), true);
    case RecordKind::kDoubleByte: {
      const int trail = code & 0xFF;
      if (trail < 0x40 || trail > 0xFC || trail == 0x7F) return Glyph{};
      return JapaneseGlyph(f, ShiftJisToUnicode(code), false);
    }
  }
  return Glyph{};
}

Record JapaneseRecord(const JapaneseFaces& f, int first, int last, RecordKind kind) {
  Record r;
  r.height = f.height;
  r.ascent = f.baseline;
  r.descent = f.height - f.baseline;
  r.first = first;
  r.last = last;
  for (int code = first; code <= last; ++code) r.glyphs.push_back(JapaneseCode(f, code, kind));
  return r;
}

// The double-byte codes of the lead bytes [from, to], split into records of
// whole lead-byte rows so that no strip exceeds the u16 column range.
void AddDoubleByteRecords(const JapaneseFaces& f, int fromLead, int toLead, Font& font) {
  std::vector<Record> rows;
  for (int lead = fromLead; lead <= toLead; ++lead) {
    rows.push_back(JapaneseRecord(f, lead * 256 + 0x40, lead * 256 + 0xFC, RecordKind::kDoubleByte));
  }
  size_t i = 0;
  while (i < rows.size()) {
    Record r = std::move(rows[i++]);
    while (i < rows.size() && r.Columns() + rows[i].Columns() <= kMaxColumns) {
      // The trail bytes between two rows (0xFD..0x13F) have no glyph.
      r.glyphs.resize(size_t(rows[i].first - r.first));
      for (Glyph& g : rows[i].glyphs) r.glyphs.push_back(std::move(g));
      r.last = rows[i++].last;
    }
    font.records.push_back(std::move(r));
  }
}

Font JapaneseFont(FT_Library lib, const BuiltInFontSpec& spec, const std::string& fullPath,
                  const std::string& halfPath, const std::string& outlinePath) {
  const Face full(lib, fullPath, spec.height);
  const Face half(lib, halfPath, spec.height);
  const Face units(lib, outlinePath, FitPixelSize(lib, outlinePath, spec.height));
  const Face letters(lib, outlinePath, std::max(6, (spec.height * 11 + 10) / 20));
  const JapaneseFaces f{full, half, units, letters, spec.height, std::min(half.Ascent(), spec.height - 1)};
  Font font;
  font.records.push_back(JapaneseRecord(f, 0, spec.last, RecordKind::kSingles));
  font.records.push_back(JapaneseRecord(f, 0xA1, 0xDF, RecordKind::kKatakana));  // half-width katakana
  AddDoubleByteRecords(f, 0x81, 0x9F, font);
  AddDoubleByteRecords(f, 0xE0, 0xEA, font);
  return font;
}

// ---- output ----

std::vector<uint8_t> Strip(const Record& r, int& bytesPerLine) {
  const int columns = r.Columns();
  bytesPerLine = std::max(1, (columns + 7) / 8);
  std::vector<uint8_t> strip(size_t(bytesPerLine) * r.height, 0);
  int x0 = 0;
  for (const Glyph& g : r.glyphs) {
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        if (!g.pixels[size_t(y) * g.width + x]) continue;
        const int col = x0 + x;
        strip[size_t(y) * bytesPerLine + col / 8] |= uint8_t(0x80 >> (col % 8));
      }
    }
    x0 += g.width;
  }
  return strip;
}

void WriteBytes(FILE* out, const std::vector<uint8_t>& bytes) {
  std::fputs("\n    \"", out);
  int column = 0;
  for (uint8_t b : bytes) {
    if (column >= 100) {
      std::fputs("\"\n    \"", out);
      column = 0;
    }
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\' && b != '?') {
      std::fputc(b, out);
      column += 1;
    } else {
      std::fprintf(out, "\\%03o", b);
      column += 4;
    }
  }
  std::fputs("\"", out);
}

void WriteRecord(FILE* out, const std::string& name, int index, const Record& r, bool hasNext) {
  int bytesPerLine = 0;
  const std::vector<uint8_t> strip = Strip(r, bytesPerLine);
  std::fprintf(out, "const uint8_t %s_strip%d[%zu] =", name.c_str(), index, strip.size() + 1);
  WriteBytes(out, strip);
  std::fprintf(out, ";\nconst uint16_t %s_offsets%d[%zu] = {", name.c_str(), index, r.glyphs.size() + 1);
  int x0 = 0;
  for (size_t i = 0; i <= r.glyphs.size(); ++i) {
    std::fprintf(out, "%s%d,", i % 16 == 0 ? "\n    " : " ", x0);
    if (i < r.glyphs.size()) x0 += r.glyphs[i].width;
  }
  std::fprintf(out, "\n};\n");
  std::fprintf(out, "const GuiFont %s_record%d = {1, %d, %d, %d, %d, %d, %d, %s_offsets%d, ", name.c_str(), index,
               r.ascent, r.descent, r.height, bytesPerLine, r.first, r.last, name.c_str(), index);
  if (hasNext) {
    std::fprintf(out, "&%s_record%d, ", name.c_str(), index + 1);
  } else {
    std::fprintf(out, "nullptr, ");
  }
  std::fprintf(out, "%s_strip%d};\n\n", name.c_str(), index);
}

void WriteFont(FILE* out, const std::string& name, const Font& font) {
  // Records are written last first so that each "next" is already declared.
  for (size_t i = font.records.size(); i-- > 0;) {
    WriteRecord(out, name, int(i), font.records[i], i + 1 < font.records.size());
  }
}

struct Options {
  std::string output, regular, bold, ja12Full, ja12Half, ja16Full, ja16Half;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  if (argc < 2) Fail("usage: font_generator OUT.cpp --regular TTF --bold TTF --ja12 FULL HALF --ja16 FULL HALF");
  o.output = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const auto next = [&]() -> std::string {
      if (i + 1 >= argc) Fail("missing value after " + a);
      return argv[++i];
    };
    if (a == "--regular") {
      o.regular = next();
    } else if (a == "--bold") {
      o.bold = next();
    } else if (a == "--ja12") {
      o.ja12Full = next();
      o.ja12Half = next();
    } else if (a == "--ja16") {
      o.ja16Full = next();
      o.ja16Half = next();
    } else {
      Fail("unknown option " + a);
    }
  }
  if (o.regular.empty() || o.bold.empty() || o.ja12Full.empty() || o.ja16Full.empty()) Fail("missing font paths");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) Fail("cannot start FreeType");
  std::vector<Font> fonts;
  for (const BuiltInFontSpec& spec : ostrel::gui::kLatinFontSpecs) {
    fonts.push_back(LatinFont(lib, spec, spec.bold ? o.bold : o.regular));
  }
  fonts.push_back(JapaneseFont(lib, ostrel::gui::kJapaneseFontSpecs[0], o.ja12Full, o.ja12Half, o.regular));
  fonts.push_back(JapaneseFont(lib, ostrel::gui::kJapaneseFontSpecs[1], o.ja16Full, o.ja16Half, o.regular));
  FT_Done_FreeType(lib);

  const std::string temp = o.output + ".tmp";
  FILE* out = std::fopen(temp.c_str(), "w");
  if (!out) Fail("cannot write " + temp);
  std::fputs("// Generated by font_generator at build time. Do not edit.\n"
             "#include \"platform/gui/text/builtin_fonts.h\"\n\n"
             "namespace ostrel::gui::detail {\nnamespace {\n\n",
             out);
  for (size_t i = 0; i < fonts.size(); ++i) WriteFont(out, "font" + std::to_string(i), fonts[i]);
  std::fputs("}  // namespace\n\nconst GuiFont* GeneratedFont(int index) {\n  static const GuiFont* const kFonts[] = {",
             out);
  for (size_t i = 0; i < fonts.size(); ++i) std::fprintf(out, "%s&font%zu_record0,", i % 4 ? " " : "\n      ", i);
  std::fprintf(out, "\n  };\n  return index >= 0 && index < %zu ? kFonts[index] : nullptr;\n}\n\n", fonts.size());
  std::fputs("}  // namespace ostrel::gui::detail\n", out);
  if (std::fclose(out) != 0 || std::rename(temp.c_str(), o.output.c_str()) != 0) Fail("cannot write " + o.output);
  return 0;
}
