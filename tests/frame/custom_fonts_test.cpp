/*
 * Fonts files built in memory are parsed here, then loaded from a device root, to fix what the
 * reader accepts and how the slots change. The parse tests hand the text straight to
 * ParseCustomFonts and look into the returned set; a null set means refusal. The load tests write
 * the file below a test root, call LoadCustomFonts and then ApplyLanguageFonts, and compare each
 * slot with the custom or built-in font. They share process-wide settings, strings, fonts and font
 * assignment, so the fixture resets these around each test. Custom strings must be loaded before
 * the fonts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "frame/language/custom_fonts.h"
#include "frame/language/custom_strings.h"
#include "frame/language/font_roles.h"
#include "frame/settings/settings_store.h"
#include "frame/language/ui_language.h"
#include "platform/gui/builtin_fonts.h"
#include "platform/storage/device_root.h"
#include "tests/frame/custom_files_fixture.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using gui::BuiltInFontId;
using testing::CustomFontsFile;
using testing::FontDefinition;
using testing::FontGlyph;
using testing::FontRange;

// Codes 65..67: "A" 3 wide, "B" 0 wide, "C" 2 wide, 2 rows high.
FontRange SmallRange() {
  // The widths add up to 3 + 0 + 2 = 5 columns, which fit the 8 that one byte per line gives.
  return {2, 65, 67, 1, {{3, {"*.*", ".*."}}, {0, {}}, {2, {"**", "*."}}}};
}

// Reads one pixel of the strip, where all glyphs of a range lie side by side and each row takes
// bytesPerLine bytes, leftmost pixel in the top bit. With one byte per line, column 4 of row 1 is
// position 12: byte 1, mask 0x08.
bool Pixel(const gui::GuiFont& f, int column, int row) {
  int position = row * f.bytesPerLine * 8 + column;
  return (f.strip[position / 8] & (0x80 >> (position % 8))) != 0;
}

TEST(CustomFontsParseTest, ReadsGlyphsIntoTheStrip) {
  // The unknown slot name is passed over and does not cause the file to be refused.
  auto set = ParseCustomFonts(CustomFontsFile({{"BArial_16 Arial_15 NoSuchSlot", {SmallRange()}}}));
  ASSERT_NE(set, nullptr);
  const gui::GuiFont* f = set->slots[static_cast<int>(BuiltInFontId::kBArial16)];
  ASSERT_NE(f, nullptr);
  // Names on one line share a single font record, so the pointers are equal, not just the
  // contents.
  EXPECT_EQ(set->slots[static_cast<int>(BuiltInFontId::kArial15)], f);
  EXPECT_EQ(set->slots[static_cast<int>(BuiltInFontId::kSmall8)], nullptr);
  EXPECT_EQ(f->type, 1);
  EXPECT_EQ(f->height, 2);
  // The file gives only a height, so the whole of it becomes ascent and nothing is left for
  // descent.
  EXPECT_EQ(f->ascent, 2);
  EXPECT_EQ(f->descent, 0);
  EXPECT_EQ(f->first, 65);
  EXPECT_EQ(f->last, 67);
  // A glyph of width 0 takes no columns: its offset is the next one's.
  EXPECT_EQ(f->offsets[0], 0);
  EXPECT_EQ(f->offsets[1], 3);
  EXPECT_EQ(f->offsets[2], 3);
  // There is one offset more than there are glyphs: the last is the end of "C", so a width is
  // always the next offset minus its own.
  EXPECT_EQ(f->offsets[3], 5);
  // Row 0 joins "*.*" and "**", row 1 joins ".*." and "*."; the three unused columns must stay
  // clear.
  const bool expected[2][8] = {{1, 0, 1, 1, 1, 0, 0, 0}, {0, 1, 0, 1, 0, 0, 0, 0}};
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 8; ++col) EXPECT_EQ(Pixel(*f, col, row), expected[row][col]) << row << "," << col;
  }
  EXPECT_EQ(f->next, nullptr);
}

// Small8 is named by both definitions and must end up with the second one's font, which has a
// single range and therefore no next record.
TEST(CustomFontsParseTest, RangesChainAndLaterDefinitionsWin) {
  FontRange second = {2, 200, 200, 1, {{1, {"*", "*"}}}};
  auto set = ParseCustomFonts(
      CustomFontsFile({{"Small8", {SmallRange(), second}}, {"Small9 Small8", {SmallRange()}}}));
  ASSERT_NE(set, nullptr);
  const gui::GuiFont* small8 = set->slots[static_cast<int>(BuiltInFontId::kSmall8)];
  const gui::GuiFont* small9 = set->slots[static_cast<int>(BuiltInFontId::kSmall9)];
  ASSERT_NE(small9, nullptr);
  EXPECT_EQ(small8, small9);
  EXPECT_EQ(small9->next, nullptr);
  // Two ranges of the first definition and one of the second: the replaced ones stay in the set
  // although no slot leads to them any more.
  EXPECT_EQ(set->ranges.size(), 3u);
  EXPECT_EQ(set->ranges[0]->record.next, &set->ranges[1]->record);
  EXPECT_EQ(set->ranges[1]->record.first, 200);
}

// Sizes read from the file are checked before any pixel is set; a file that
// breaks one is refused whole.
TEST(CustomFontsParseTest, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    FontRange range;
  };
  // Each case is meant to break one limit while keeping clear of the others. Widths 5 and 4 each
  // fit the 8 columns but together need 9; the glyph 128 wide has 20 bytes per line, or 160
  // columns, so only the width limit can refuse it.
  const Case cases[] = {
      {"row longer than the width", {2, 65, 65, 1, {{2, {"***", "**"}}}}},
      {"row shorter than the width", {2, 65, 65, 1, {{3, {"**", "***"}}}}},
      {"last below first", {2, 66, 65, 1, {{1, {"*", "*"}}}}},
      {"widths beyond the strip", {1, 65, 66, 1, {{5, {"*****"}}, {4, {"****"}}}}},
      {"one glyph beyond the strip", {1, 65, 65, 1, {{9, {"*********"}}}}},
      {"width above 127", {1, 65, 65, 20, {{128, {std::string(128, '*')}}}}},
      {"height 0", {0, 65, 65, 1, {{1, {}}}}},
      {"height above 64", {65, 65, 65, 1, {{1, std::vector<std::string>(65, "*")}}}},
      {"no bytes per line", {1, 65, 65, 0, {{0, {}}}}},
      {"last above 0xFFFF", {1, 65, 70000, 1, {}}},
      {"too few rows", {3, 65, 65, 1, {{1, {"*", "*"}}}}},
      {"too few glyphs", {1, 65, 67, 1, {{1, {"*"}}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCustomFonts(CustomFontsFile({{"BArial_16", {c.range}}})), nullptr) << c.what;
  }
  EXPECT_EQ(ParseCustomFonts(""), nullptr);
  // The header promises one font and the text ends there.
  EXPECT_EQ(ParseCustomFonts("1 1\r\n"), nullptr);
  EXPECT_EQ(ParseCustomFonts(CustomFontsFile({{"BArial_16", {}}})), nullptr) << "no ranges";
}

// Results are ignored, since some damaged texts may still parse; the test only asks that each call
// returns.
TEST(CustomFontsParseTest, DamagedFilesNeverCrash) {
  const std::string good = CustomFontsFile({{"BArial_16 Small8", {SmallRange(), SmallRange()}}, {"Arial_11", {SmallRange()}}});
  // A fixed seed gives the same damage on each run, so a failure can be repeated.
  std::mt19937 random(99);
  for (size_t cut = 0; cut < good.size(); ++cut) ParseCustomFonts(std::string_view(good).substr(0, cut));
  for (int round = 0; round < 500; ++round) {
    std::string damaged = good;
    // The modulus 17 is the number of characters in the literal, which keeps its closing null out
    // of the draw.
    for (int flips = 0; flips < 4; ++flips) damaged[random() % damaged.size()] = "0123456789 *.\r\n-x"[random() % 17];
    ParseCustomFonts(damaged);
  }
}

class CustomFontsLoadTest : public ::testing::Test {
 protected:
  // The strings file has just its version and name lines, which is enough for LoadCustomFonts to
  // go on to the fonts file.
  void SetUp() override {
    storage::SetDeviceRoot(root_.Path());
    ResetSettingsToFactory();
    ResetCustomStrings();
    ResetCustomFonts();
    ResetFontAssignment();
    root_.WriteFile("DaVadero/CustomStrings", "1.44\r\nCustom\r\n");
    LoadCustomStringsFile();
    WriteSetting(setting::UiLanguage, int32_t{kLanguageCustom});
  }
  void TearDown() override {
    ResetCustomFonts();
    ResetCustomStrings();
    ResetSettingsToFactory();
    ResetFontAssignment();
  }
  testing::TestRoot root_;
};

TEST_F(CustomFontsLoadTest, SuppliedSlotsTakeTheCustomFontsOthersKeepTheBuiltInOnes) {
  root_.WriteFile("DaVadero/CustomFonts", CustomFontsFile({{"BArial_16 Small8", {SmallRange()}}}));
  LoadCustomFonts();
  ASSERT_TRUE(CustomFontsLoaded());
  ApplyLanguageFonts();
  const gui::GuiFont* custom = CustomSlotFont(static_cast<int>(BuiltInFontId::kBArial16));
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(SlotFont(BuiltInFontId::kBArial16), custom);
  EXPECT_EQ(SlotFont(BuiltInFontId::kSmall8), custom);
  EXPECT_EQ(MapLabelFont(5), custom);
  EXPECT_EQ(RoleFont(FontRole::kDefaultTextFont), custom);
  for (int slot = 0; slot < gui::kNamedFontSlotCount; ++slot) {
    auto id = static_cast<BuiltInFontId>(slot);
    // The two supplied slots were checked above; the rest must be untouched.
    if (id == BuiltInFontId::kBArial16 || id == BuiltInFontId::kSmall8) continue;
    EXPECT_EQ(SlotFont(id), gui::BuiltInFont(id)) << gui::BuiltInFontName(id);
  }
}

TEST_F(CustomFontsLoadTest, DamagedFileIsRefusedAndTheBuiltInFontsStay) {
  // The first definition is sound and the second has last 65 below first 66. BArial_16 must stay
  // built-in too, as nothing is taken from a file refused in part.
  root_.WriteFile("DaVadero/CustomFonts",
                  CustomFontsFile({{"BArial_16", {SmallRange()}}, {"Small8", {{2, 66, 65, 1, {}}}}}));
  LoadCustomFonts();
  EXPECT_FALSE(CustomFontsLoaded());
  ApplyLanguageFonts();
  for (int slot = 0; slot < gui::kNamedFontSlotCount; ++slot) {
    auto id = static_cast<BuiltInFontId>(slot);
    EXPECT_EQ(SlotFont(id), gui::BuiltInFont(id)) << gui::BuiltInFontName(id);
  }
}

TEST_F(CustomFontsLoadTest, FontsFileIsReadOnlyWithCustomStrings) {
  root_.WriteFile("DaVadero/CustomFonts", CustomFontsFile({{"BArial_16", {SmallRange()}}}));
  // Undoes the strings load of SetUp, so a valid fonts file is present but must not be taken.
  ResetCustomStrings();
  LoadCustomFonts();
  EXPECT_FALSE(CustomFontsLoaded());
}

}  // namespace
}  // namespace ostrel
