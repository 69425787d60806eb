/*
 * Checks how a custom fonts file becomes font records and how those records reach the drawing
 * slots. The parser tests build file text with CustomFontsFile, hand it to ParseCustomFonts and
 * inspect the returned set, where slots holds pointers and ranges holds the records they point at.
 * The load tests write the same kind of text below a test device root and go through
 * LoadCustomFonts and ApplyLanguageFonts, which work on global state. There the order matters:
 * custom strings first, then the fonts, then the assignment to slots.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "frame/language/custom_fonts.h"
#include "frame/language/custom_strings.h"
#include "frame/language/font_roles.h"
#include "frame/settings/settings_store.h"
#include "frame/language/ui_language.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/text/font_chain.h"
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
  // The fields are height, first code, last code, bytes per line and the glyphs as width and rows.
  // The widths 3 + 0 + 2 use five of the eight columns one byte gives, so the packed rows are
  // 10111000 and 01010000.
  return {2, 65, 67, 1, {{3, {"*.*", ".*."}}, {0, {}}, {2, {"**", "*."}}}};
}

// Bits run from the highest down, and a row starts on a byte boundary. With one byte per line,
// column 3 of row 1 is position 11: byte 1, mask 0x10. The column counts across the whole strip,
// not within a glyph.
bool Pixel(const gui::GuiFont& f, int column, int row) {
  int position = row * f.bytesPerLine * 8 + column;
  return (f.strip[position / 8] & (0x80 >> (position % 8))) != 0;
}

TEST(CustomFontsParseTest, ReadsGlyphsIntoTheStrip) {
  // The heading lists three slot names for one font. The unknown name must be skipped without
  // spoiling the two known ones, which then share a single record.
  auto set = ParseCustomFonts(CustomFontsFile({{"BArial_16 Arial_15 NoSuchSlot", {SmallRange()}}}));
  ASSERT_NE(set, nullptr);
  const gui::GuiFont* f = set->slots[static_cast<int>(BuiltInFontId::kBArial16)];
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(set->slots[static_cast<int>(BuiltInFontId::kArial15)], f);
  EXPECT_EQ(set->slots[static_cast<int>(BuiltInFontId::kSmall8)], nullptr);
  EXPECT_EQ(f->type, 1);
  EXPECT_EQ(f->height, 2);
  EXPECT_EQ(f->ascent, 2);
  EXPECT_EQ(f->descent, 0);
  EXPECT_EQ(f->first, 65);
  EXPECT_EQ(f->last, 67);
  // A glyph of width 0 takes no columns: its offset is the next one's.
  EXPECT_EQ(f->offsets[0], 0);
  EXPECT_EQ(f->offsets[1], 3);
  EXPECT_EQ(f->offsets[2], 3);
  // There is one more offset than there are glyphs, so a width is the difference of two
  // neighbours: code 67 is 5 - 3 = 2 wide.
  EXPECT_EQ(f->offsets[3], 5);
  const bool expected[2][8] = {{1, 0, 1, 1, 1, 0, 0, 0}, {0, 1, 0, 1, 0, 0, 0, 0}};
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 8; ++col) EXPECT_EQ(Pixel(*f, col, row), expected[row][col]) << row << "," << col;
  }
  EXPECT_EQ(f->next, nullptr);
}

TEST(CustomFontsParseTest, RangesChainAndLaterDefinitionsWin) {
  FontRange second = {2, 200, 200, 1, {{1, {"*", "*"}}}};
  // Small8 is named twice: first with a chain of two ranges, then together with Small9 with one.
  // The later definition takes the slot over, so Small8 ends up on the same record as Small9.
  auto set = ParseCustomFonts(
      CustomFontsFile({{"Small8", {SmallRange(), second}}, {"Small9 Small8", {SmallRange()}}}));
  ASSERT_NE(set, nullptr);
  const gui::GuiFont* small8 = set->slots[static_cast<int>(BuiltInFontId::kSmall8)];
  const gui::GuiFont* small9 = set->slots[static_cast<int>(BuiltInFontId::kSmall9)];
  ASSERT_NE(small9, nullptr);
  EXPECT_EQ(small8, small9);
  EXPECT_EQ(small9->next, nullptr);
  // The replaced definition is not removed: 2 + 1 records stay in the set, and the first two
  // remain linked although no slot points at them.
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
  // Widths 5 + 4 need 9 columns where one byte per line gives 8. The glyph 128 wide has 20 bytes,
  // or 160 columns, so there the strip is large enough and it is the width limit that refuses it.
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
    // The damaged font stands alone in its file, so refusing it leaves nothing to take and the
    // result is null.
    EXPECT_EQ(ParseCustomFonts(CustomFontsFile({{"BArial_16", {c.range}}})), nullptr) << c.what;
  }
  EXPECT_EQ(ParseCustomFonts(""), nullptr);
  EXPECT_EQ(ParseCustomFonts("1 1\r\n"), nullptr);
  EXPECT_EQ(ParseCustomFonts(CustomFontsFile({{"BArial_16", {}}})), nullptr) << "no ranges";
}

// One damaged font among good ones is refused alone, wherever it stands and
// whatever broke it: the good fonts are taken whole, the damaged font's slot
// gets nothing from the file.
TEST(CustomFontsParseTest, OneDamagedFontAmongTwoGoodOnesIsRefusedAlone) {
  const FontRange bad[] = {
      {2, 65, 65, 1, {{2, {"***", "**"}}}},       // a row longer than the width
      {3, 65, 65, 1, {{1, {"*", "*"}}}},          // too few rows
      {1, 65, 67, 1, {{1, {"*"}}}},               // too few glyphs
      {2, 66, 65, 1, {}},                         // last below first
      {1, 65, 65, 1, {{9, {"*********"}}}},       // a glyph beyond the strip
  };
  for (size_t b = 0; b < std::size(bad); ++b) {
    // Positions 0, 1 and 2 put the damaged font before, between and after the good ones, so the
    // reader has to find the next definition after a failure as well as keep what it read earlier.
    for (int at = 0; at < 3; ++at) {
      SCOPED_TRACE(::testing::Message() << "damage " << b << " at " << at);
      std::vector<FontDefinition> fonts = {{"BArial_16", {SmallRange()}}, {"Arial_11", {SmallRange()}}};
      fonts.insert(fonts.begin() + at, FontDefinition{"Small8", {bad[b]}});
      auto set = ParseCustomFonts(CustomFontsFile(fonts));
      ASSERT_NE(set, nullptr);
      EXPECT_EQ(set->slots[static_cast<int>(BuiltInFontId::kSmall8)], nullptr);
      EXPECT_EQ(set->ranges.size(), 2u);
      for (BuiltInFontId id : {BuiltInFontId::kBArial16, BuiltInFontId::kArial11}) {
        const gui::GuiFont* f = set->slots[static_cast<int>(id)];
        ASSERT_NE(f, nullptr) << gui::BuiltInFontName(id);
        EXPECT_EQ(f->first, 65);
        EXPECT_EQ(f->last, 67);
        EXPECT_EQ(f->offsets[3], 5);
        EXPECT_TRUE(Pixel(*f, 0, 0) && !Pixel(*f, 1, 0) && Pixel(*f, 3, 1) && !Pixel(*f, 4, 1));
      }
    }
  }
  // Every font damaged: nothing to take, the file is refused.
  EXPECT_EQ(ParseCustomFonts(CustomFontsFile({{"Small8", {bad[0]}}, {"Small9", {bad[1]}}})), nullptr);
}

// A glyph-for-glyph copy of the undamaged font, or a font that is not it.
bool IsSmallRange(const gui::GuiFont* f) {
  // The null test comes first because callers pass slots that may be empty. The chain link is not
  // compared, so a font followed by a second range passes too.
  if (f == nullptr || f->first != 65 || f->last != 67 || f->height != 2 || f->bytesPerLine != 1) return false;
  if (f->offsets[0] != 0 || f->offsets[1] != 3 || f->offsets[2] != 3 || f->offsets[3] != 5) return false;
  return f->strip[0] == 0xB8 && f->strip[1] == 0x50;
}

// Truncated and altered files: nothing crashes, every font taken is sound and
// is one of the set's records, and the fonts the damage did not reach are
// taken whole. Damage inside the first font may run on into the second, so
// the second is then either whole or missing, never a wrong font.
TEST(CustomFontsParseTest, DamagedFilesKeepTheFontsTheDamageMissed) {
  // The text with one font measures where the first definition ends inside the longer text; the
  // cut loop counts on both beginning with the same bytes.
  const std::string first = CustomFontsFile({{"BArial_16 Small8", {SmallRange(), SmallRange()}}});
  const std::string good =
      CustomFontsFile({{"BArial_16 Small8", {SmallRange(), SmallRange()}}, {"Arial_11", {SmallRange()}}});
  // Where the second definition's lines start: the first's rows end just before.
  const size_t second = good.find("// font", good.find("// font") + 1);
  ASSERT_NE(second, std::string::npos);
  // Takes the lowest and highest altered positions. Damage wholly in the second definition must
  // leave the first font's two slots whole; damage wholly in the first may cost Arial_11 but not
  // change it. When it touches both, only the soundness and ownership checks apply.
  auto check = [&](const std::string& bytes, size_t from, size_t to) {
    SCOPED_TRACE(::testing::Message() << "damage from " << from << " to " << to);
    auto set = ParseCustomFonts(bytes);
    if (set == nullptr) {
      EXPECT_LT(from, second) << "the first font was whole";
      return;
    }
    for (const auto& range : set->ranges) EXPECT_TRUE(gui::IsFontRecordSound(range->record));
    for (const gui::GuiFont* slot : set->slots) {
      if (slot == nullptr) continue;
      bool owned = false;
      for (const auto& range : set->ranges) owned = owned || slot == &range->record;
      EXPECT_TRUE(owned);
    }
    const gui::GuiFont* arial11 = set->slots[static_cast<int>(BuiltInFontId::kArial11)];
    if (from >= second) {
      EXPECT_TRUE(IsSmallRange(set->slots[static_cast<int>(BuiltInFontId::kBArial16)]));
      EXPECT_TRUE(IsSmallRange(set->slots[static_cast<int>(BuiltInFontId::kSmall8)]));
    } else if (to < second) {
      EXPECT_TRUE(arial11 == nullptr || IsSmallRange(arial11));
    }
  };
  // Counts the cuts that kept just the first font, so that the check after the loop proves this
  // stretch was really reached.
  int firstOnly = 0;
  for (size_t cut = 0; cut < good.size(); ++cut) {
    auto set = ParseCustomFonts(std::string_view(good).substr(0, cut));
    // The last two bytes are the line end, which the final row does not need: from first.size() -
    // 2 on, the first font is complete.
    if (cut < first.size() - 2) {
      EXPECT_EQ(set, nullptr) << cut;  // the first font ends early, the second is missing
      continue;
    }
    ASSERT_NE(set, nullptr) << cut;
    EXPECT_TRUE(IsSmallRange(set->slots[static_cast<int>(BuiltInFontId::kBArial16)])) << cut;
    const gui::GuiFont* arial11 = set->slots[static_cast<int>(BuiltInFontId::kArial11)];
    if (cut < good.size() - 2) {
      EXPECT_EQ(arial11, nullptr) << cut;  // the second font ends early
      ++firstOnly;
    } else {
      EXPECT_TRUE(IsSmallRange(arial11)) << cut;  // only the last line end is missing
    }
  }
  EXPECT_GT(firstOnly, 0);
  EXPECT_TRUE(IsSmallRange(ParseCustomFonts(good)->slots[static_cast<int>(BuiltInFontId::kArial11)]));
  // The fixed seed gives the same 500 damaged files on every run, so a failure can be repeated.
  std::mt19937 random(99);
  for (int round = 0; round < 500; ++round) {
    std::string damaged = good;
    size_t from = damaged.size(), to = 0;
    for (int flips = 0; flips < 4; ++flips) {
      size_t at = random() % damaged.size();
      // The 17 characters include digits, pixel marks and line ends, so damaged numbers and rows
      // can still look plausible to the reader. The modulus leaves out the literal's closing null.
      // A byte may also be replaced by itself.
      damaged[at] = "0123456789 *.\r\n-x"[random() % 17];
      from = std::min(from, at);
      to = std::max(to, at);
    }
    check(damaged, from, to);
  }
}

// Strings, fonts, settings and the font assignment are global, so they are reset both before and
// after a test.
class CustomFontsLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage::SetDeviceRoot(root_.Path());
    ResetSettingsToFactory();
    ResetCustomStrings();
    ResetCustomFonts();
    ResetFontAssignment();
    // A version line and a name are enough for the strings to be accepted. They must be loaded
    // before the fonts file, which is not read without them.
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
  // Map labels and roles are looked up through slots, so they pick up the custom font without
  // being named in the file.
  EXPECT_EQ(MapLabelFont(5), custom);
  EXPECT_EQ(RoleFont(FontRole::kDefaultTextFont), custom);
  for (int slot = 0; slot < gui::kNamedFontSlotCount; ++slot) {
    auto id = static_cast<BuiltInFontId>(slot);
    if (id == BuiltInFontId::kBArial16 || id == BuiltInFontId::kSmall8) continue;
    EXPECT_EQ(SlotFont(id), gui::BuiltInFont(id)) << gui::BuiltInFontName(id);
  }
}

TEST_F(CustomFontsLoadTest, ADamagedFontKeepsItsBuiltInFontAndTheOthersLoad) {
  root_.WriteFile("DaVadero/CustomFonts",
                  CustomFontsFile({{"BArial_16", {SmallRange()}}, {"Small8", {{2, 66, 65, 1, {}}}}}));
  LoadCustomFonts();
  ASSERT_TRUE(CustomFontsLoaded());
  ApplyLanguageFonts();
  const gui::GuiFont* custom = CustomSlotFont(static_cast<int>(BuiltInFontId::kBArial16));
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(SlotFont(BuiltInFontId::kBArial16), custom);
  EXPECT_EQ(CustomSlotFont(static_cast<int>(BuiltInFontId::kSmall8)), nullptr);
  for (int slot = 0; slot < gui::kNamedFontSlotCount; ++slot) {
    auto id = static_cast<BuiltInFontId>(slot);
    if (id == BuiltInFontId::kBArial16) continue;
    EXPECT_EQ(SlotFont(id), gui::BuiltInFont(id)) << gui::BuiltInFontName(id);
  }
}

TEST_F(CustomFontsLoadTest, AFileOfDamagedFontsIsRefusedAndTheBuiltInFontsStay) {
  root_.WriteFile("DaVadero/CustomFonts", CustomFontsFile({{"Small8", {{2, 66, 65, 1, {}}}}}));
  LoadCustomFonts();
  EXPECT_FALSE(CustomFontsLoaded());
  // The custom language is still set here, so the assignment has to manage without a single custom
  // font.
  ApplyLanguageFonts();
  for (int slot = 0; slot < gui::kNamedFontSlotCount; ++slot) {
    auto id = static_cast<BuiltInFontId>(slot);
    EXPECT_EQ(SlotFont(id), gui::BuiltInFont(id)) << gui::BuiltInFontName(id);
  }
}

TEST_F(CustomFontsLoadTest, FontsFileIsReadOnlyWithCustomStrings) {
  root_.WriteFile("DaVadero/CustomFonts", CustomFontsFile({{"BArial_16", {SmallRange()}}}));
  // Undoes what SetUp loaded. The fonts file itself is sound, so the missing strings are the one
  // reason for it not being read.
  ResetCustomStrings();
  LoadCustomFonts();
  EXPECT_FALSE(CustomFontsLoaded());
}

}  // namespace
}  // namespace ostrel
