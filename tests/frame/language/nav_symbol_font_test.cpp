// The built-in navigation symbol font: the glyphs the pages rely on (the
// destination target, the turn marks, the blank sun, moon and "w"), one
// 10 x 10 picture per waypoint icon, and its role: the same built-in font in
// every language, replaced only by a fonts file that supplies "NavSymbol".
#include "frame/language/nav_symbol_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "frame/language/custom_fonts.h"
#include "frame/language/custom_strings.h"
#include "frame/language/font_roles.h"
#include "frame/language/ui_language.h"
#include "frame/settings/settings_store.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/text/font_chain.h"
#include "platform/gui/text/text_codec.h"
#include "platform/storage/device_root.h"
#include "tests/frame/custom_files_fixture.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

constexpr int kLanguageJapanese = 9;
constexpr int kLanguageCustom = 10;

// A glyph as rows of '*' and '.', its width the row length.
std::vector<std::string> Rows(const gui::GuiFont* font, int code) {
  gui::GlyphRef g;
  gui::DecodedChar c;
  c.code = code;
  c.bytes = 1;
  // A code the chain does not hold gives no rows at all. A glyph of width 0 is different: it gives
  // one empty string per pixel row.
  if (!gui::FindGlyph(font, c, g)) return {};
  std::vector<std::string> rows;
  for (int y = 0; y < g.font->height; ++y) {
    std::string row;
    for (int x = 0; x < g.width; ++x) {
      const int col = g.column + x;
      // g.font is the record that holds the glyph, which in a chain need not be the font passed
      // in, so its own strip and line size are used. Column 11, for example, is in the second byte
      // with mask 0x10.
      row += (g.font->strip[size_t(y) * g.font->bytesPerLine + size_t(col >> 3)] & (0x80 >> (col & 7))) ? '*' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

int Width(const gui::GuiFont* font, int code) {
  const std::vector<std::string> rows = Rows(font, code);
  // -1 means a missing glyph, 0 one that exists but has no columns.
  return rows.empty() ? -1 : int(rows[0].size());
}

int InkCount(const std::vector<std::string>& rows) {
  int n = 0;
  for (const std::string& row : rows) n += int(std::count(row.begin(), row.end(), '*'));
  return n;
}

TEST(NavSymbolFontTest, TenPixelsHighWith127Glyphs) {
  const gui::GuiFont* font = BuiltInNavSymbolFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->height, 10);
  EXPECT_EQ(font->first, 0);
  EXPECT_EQ(font->last, 126);
  EXPECT_TRUE(gui::IsFontRecordSound(*font));
}

TEST(NavSymbolFontTest, GlyphOneIsTheDestinationTarget) {
  const std::vector<std::string> target = {
      "....*.....",  // the cross overhangs the square by one pixel
      ".*******..",  // a 7 x 7 square
      ".*..*..*..", ".*..*..*..",
      "*********.",  // the cross through the middle
      ".*..*..*..", ".*..*..*..", ".*******..", "....*.....", "..........",
  };
  // Whole rows are compared, so the glyph must be exactly 10 wide, with its blank columns and
  // blank last row included.
  EXPECT_EQ(Rows(BuiltInNavSymbolFont(), kNavSymbolTarget), target);
}

TEST(NavSymbolFontTest, TurnMarksAreHollowFiveBySixSquares) {
  for (char code : {kNavSymbolTurnRight, kNavSymbolTurnLeft}) {
    const std::vector<std::string> rows = Rows(BuiltInNavSymbolFont(), code);
    ASSERT_EQ(rows.size(), 10u) << code;
    // Rows without ink are left out: where the mark sits within the ten rows is free, but its
    // shape and its width of 5 are not.
    std::vector<std::string> inked;
    for (const std::string& row : rows)
      if (row.find('*') != std::string::npos) inked.push_back(row);
    EXPECT_EQ(inked, (std::vector<std::string>{"*****", "*...*", "*...*", "*...*", "*...*", "*****"})) << code;
  }
}

TEST(NavSymbolFontTest, SunMoonAndWAreBlankOfTheirWidthsAndTheRestBlankAndEmpty) {
  const gui::GuiFont* font = BuiltInNavSymbolFont();
  // A blank still has to take up room in a line, so its width is checked as well as its lack of
  // ink.
  const struct {
    char code;
    int width;
  } blanks[] = {{kNavSymbolSun, 1}, {kNavSymbolMoon, 3}, {kNavSymbolBlank4, 4}};
  for (auto [code, width] : blanks) {
    EXPECT_EQ(Width(font, code), width) << code;
    EXPECT_EQ(InkCount(Rows(font, code)), 0) << code;
  }
  // Samples of codes within 0 to 126 that have an entry but no columns, so the width is 0 and not
  // -1.
  for (int code : {0, 43, 64, 95, 98, 118, 122, 126}) {
    EXPECT_EQ(Width(font, code), 0) << code;
  }
  EXPECT_EQ(Width(font, 127), -1) << "past the last glyph";
}

TEST(NavSymbolFontTest, EveryWaypointIconHasItsOwnTenByTenPicture) {
  const gui::GuiFont* font = BuiltInNavSymbolFont();
  // A set drops equal pictures, so its size falls below 42 as soon as two icons look the same,
  // even under different codes.
  std::set<std::vector<std::string>> pictures;
  for (int icon = 0; icon < 42; ++icon) {
    const char code = NavSymbolOfIcon(icon);
    EXPECT_EQ(code, icon + 1);
    const std::vector<std::string> rows = Rows(font, code);
    ASSERT_EQ(rows.size(), 10u) << icon;
    EXPECT_EQ(rows[0].size(), 10u) << icon;
    EXPECT_GE(InkCount(rows), 4) << "icon " << icon << " is drawn";
    pictures.insert(rows);
  }
  EXPECT_EQ(pictures.size(), 42u) << "no two icons share a glyph";
  // Icons outside 0 to 41 fall back to the target glyph.
  EXPECT_EQ(NavSymbolOfIcon(42), kNavSymbolTarget);
  EXPECT_EQ(NavSymbolOfIcon(-1), kNavSymbolTarget);
}

// Follows the symbol role through the language assignment. Settings, strings, fonts and the
// assignment are global, so they are cleared before and after a test, and the double-byte provider
// afterwards because one test assigns Japanese.
class NavSymbolRoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage::SetDeviceRoot(root_.Path());
    ResetSettingsToFactory();
    ResetCustomStrings();
    ResetCustomFonts();
    ResetFontAssignment();
  }
  void TearDown() override {
    ResetCustomFonts();
    ResetCustomStrings();
    ResetSettingsToFactory();
    ResetFontAssignment();
    gui::SetDoubleByteTextProvider(nullptr);
  }
  void Apply(int language) {
    WriteSetting(setting::UiLanguage, int32_t{language});
    ApplyLanguageFonts();
  }
  // Loads the strings first because the fonts file is read only with them. The assertion stands in
  // a helper, so its failure ends the helper and not the test that called it.
  void LoadCustom(const std::string& fonts) {
    root_.WriteFile("DaVadero/CustomStrings", "1.44\r\nCustom\r\n");
    LoadCustomStringsFile();
    root_.WriteFile("DaVadero/CustomFonts", fonts);
    LoadCustomFonts();
    ASSERT_TRUE(CustomFontsLoaded());
  }
  testing::TestRoot root_;
};

// Codes 120..121: a 3 x 3 sun and a 1 x 3 moon.
testing::FontRange SymbolRange() { return {3, 120, 121, 1, {{3, {".*.", "***", ".*."}}, {1, {"*", "*", "*"}}}}; }

TEST_F(NavSymbolRoleTest, EveryBuiltInLanguageDrawsWithTheBuiltInSymbolFont) {
  EXPECT_EQ(RoleFont(FontRole::kNavSymbolFont), nullptr) << "before any assignment";
  // Japanese changes the fonts in the slots, and the closing 0 brings the Latin ones back; the
  // symbol role must not move with either.
  for (int language : {0, 3, 8, kLanguageJapanese, 0}) {
    Apply(language);
    EXPECT_EQ(RoleFont(FontRole::kNavSymbolFont), BuiltInNavSymbolFont()) << language;
  }
  // The role is kept apart from the slot table, so a change to the slots cannot replace the symbol
  // font by accident.
  for (int slot = 0; slot < kFontSlotCount; ++slot)
    EXPECT_NE(FontRoleTable(slot).font, BuiltInNavSymbolFont()) << "no slot of the table holds it: " << slot;
}

TEST_F(NavSymbolRoleTest, AFontsFileReplacesItOnlyWhenItSuppliesTheRole) {
  // Small8 gets glyphs for codes 120 and 121 here, yet the symbol role must not take them from
  // that slot.
  LoadCustom(testing::CustomFontsFile({{"Small8", {SymbolRange()}}}));
  Apply(kLanguageCustom);
  EXPECT_EQ(RoleFont(FontRole::kNavSymbolFont), BuiltInNavSymbolFont()) << "the file names no symbol font";

  // The language stays 10 for the second file, and SelectLanguageFonts turns down a language
  // already assigned, so the assignment is cleared for the new fonts to be taken up.
  ResetFontAssignment();
  LoadCustom(testing::CustomFontsFile({{"NavSymbol", {SymbolRange()}}}));
  Apply(kLanguageCustom);
  const gui::GuiFont* custom = CustomNavSymbolFont();
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(RoleFont(FontRole::kNavSymbolFont), custom);
  // The sun is code 120, the first glyph of SymbolRange. The built-in sun is blank and 1 wide, so
  // these rows can come only from the file.
  EXPECT_EQ(Rows(custom, kNavSymbolSun), (std::vector<std::string>{".*.", "***", ".*."}));
  for (int slot = 0; slot < gui::kNamedFontSlotCount; ++slot) {
    auto id = static_cast<gui::BuiltInFontId>(slot);
    EXPECT_EQ(SlotFont(id), gui::BuiltInFont(id)) << "the symbol font takes no named slot: " << gui::BuiltInFontName(id);
  }

  // The custom fonts are still loaded at this point; changing the language is enough to bring the
  // built-in symbols back.
  Apply(0);
  EXPECT_EQ(RoleFont(FontRole::kNavSymbolFont), BuiltInNavSymbolFont()) << "only language 10 takes custom fonts";
}

}  // namespace
}  // namespace ostrel
