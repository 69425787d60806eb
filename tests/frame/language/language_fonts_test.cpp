/*
 * Checks which fonts the slots, roles and map labels get for a language. A test writes the
 * language setting and calls ApplyLanguageFonts, or calls SelectLanguageFonts directly, then reads
 * the result back through SlotFont, RoleFont, MapLabelFont and FontRoleTable. The assignment is
 * global and remembers its language, so the fixture clears it before and after a test. The last
 * test covers the start-up hook, which runs a function the program sets.
 */
#include <gtest/gtest.h>

#include "frame/language/custom_fonts.h"
#include "frame/language/custom_strings.h"
#include "frame/language/font_roles.h"
#include "frame/settings/settings_store.h"
#include "frame/language/ui_language.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/text/text_codec.h"

namespace ostrel {
namespace {

using gui::BuiltInFontId;

class LanguageFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ResetCustomStrings();
    ResetCustomFonts();
    ResetFontAssignment();
  }
  void TearDown() override {
    ResetSettingsToFactory();
    ResetFontAssignment();
    // Assigning Japanese turns on double-byte text globally; clearing the provider keeps that from
    // reaching later tests.
    gui::SetDoubleByteTextProvider(nullptr);
  }
  void Apply(int language) {
    WriteSetting(setting::UiLanguage, int32_t{language});
    ApplyLanguageFonts();
  }
};

TEST_F(LanguageFontsTest, LatinLanguagesTakeEachSlotsOwnFont) {
  // Languages 0 to 8 share the built-in Latin fonts; Japanese and the custom language have tests
  // of their own.
  for (int language = 0; language <= 8; ++language) {
    Apply(language);
    EXPECT_EQ(FontSlotCount(), 18) << language;
    for (int slot = 0; slot < gui::kNamedFontSlotCount; ++slot) {
      auto id = static_cast<BuiltInFontId>(slot);
      EXPECT_EQ(SlotFont(id), gui::BuiltInFont(id)) << language << " " << gui::BuiltInFontName(id);
    }
    EXPECT_FALSE(gui::DoubleByteTextActive()) << language;
    EXPECT_EQ(gui::DefaultTextFont(), gui::BuiltInFont(BuiltInFontId::kBArial16));
  }
}

TEST_F(LanguageFontsTest, JapaneseTakesTheTwoJapaneseFontsAndDoubleByteText) {
  const gui::GuiFont* small = gui::BuiltInFont(BuiltInFontId::kJapanese12);
  const gui::GuiFont* large = gui::BuiltInFont(BuiltInFontId::kJapanese16);
  Apply(kLanguageJapanese);
  EXPECT_EQ(FontSlotCount(), 21);
  // The 18 named slots split into nine that take the small font and nine that take the large one.
  for (BuiltInFontId id : {BuiltInFontId::kArial11, BuiltInFontId::kB11Arial, BuiltInFontId::kComicSans8,
                           BuiltInFontId::kComicSansBold8, BuiltInFontId::kComicSansBold9, BuiltInFontId::kSmall8,
                           BuiltInFontId::kSmall9, BuiltInFontId::kSmall8Bold, BuiltInFontId::kSmall9Bold}) {
    EXPECT_EQ(SlotFont(id), small) << gui::BuiltInFontName(id);
  }
  for (BuiltInFontId id : {BuiltInFontId::kArial15, BuiltInFontId::kBArial13, BuiltInFontId::kBArial15,
                           BuiltInFontId::kBArial16, BuiltInFontId::kBArial19, BuiltInFontId::kBArial21,
                           BuiltInFontId::kBArial32, BuiltInFontId::kComicSans16, BuiltInFontId::kComicSansBold16}) {
    EXPECT_EQ(SlotFont(id), large) << gui::BuiltInFontName(id);
  }
  // Slots 18 to 20 come after the named ones and are counted only while Japanese is assigned.
  for (int slot = 18; slot < kFontSlotCount; ++slot) EXPECT_EQ(FontRoleTable(slot).font, large) << slot;
  EXPECT_TRUE(gui::DoubleByteTextActive());
  EXPECT_EQ(gui::DefaultTextFont(), large);
  EXPECT_EQ(MapLabelFont(0), small);

  Apply(2);  // back to German: single-byte text and the Latin fonts again
  EXPECT_FALSE(gui::DoubleByteTextActive());
  EXPECT_EQ(SlotFont(BuiltInFontId::kBArial16), gui::BuiltInFont(BuiltInFontId::kBArial16));
  EXPECT_EQ(FontSlotCount(), 18);
}

TEST_F(LanguageFontsTest, RolesAndMapLabelsFollowTheirSlots) {
  Apply(0);
  // The fonts are told apart here by record height, so a role moved to a slot of another height
  // shows up as a wrong number. Default text and text part both expect 19.
  const std::pair<FontRole, int> heights[] = {
      {FontRole::kMarkerLabelFont, 13}, {FontRole::kListRowFont, 16},     {FontRole::kGlobalTextFont, 18},
      {FontRole::kDefaultTextFont, 19}, {FontRole::kFieldValueFont, 21},  {FontRole::kLargeLabelFont, 23},
      {FontRole::kLargeNumberFont, 37}, {FontRole::kTextPartFont, 19},
  };
  for (auto [role, height] : heights) {
    ASSERT_NE(RoleFont(role), nullptr);
    EXPECT_EQ(RoleFont(role)->height, height) << static_cast<int>(role);
  }
  const BuiltInFontId labels[] = {BuiltInFontId::kB11Arial,       BuiltInFontId::kB11Arial,
                                  BuiltInFontId::kArial11,        BuiltInFontId::kComicSansBold9,
                                  BuiltInFontId::kComicSans8,     BuiltInFontId::kSmall8};
  for (int i = 0; i < kMapLabelFontCount; ++i) EXPECT_EQ(MapLabelFont(i), gui::BuiltInFont(labels[i])) << i;
  // The valid label indexes are 0 to 5; the next one gives null.
  EXPECT_EQ(MapLabelFont(6), nullptr);
  FontSlotEntry entry = FontRoleTable(static_cast<int>(BuiltInFontId::kBArial19));
  // The entry carries the font's own offsets and strip pointers beside the font, so the three have
  // to change together.
  EXPECT_EQ(entry.offsets, entry.font->offsets);
  EXPECT_EQ(entry.strip, entry.font->strip);
  // 21 is one past the last slot even with Japanese; such an index gives an entry with a null
  // font.
  EXPECT_EQ(FontRoleTable(21).font, nullptr);
}

TEST_F(LanguageFontsTest, SameLanguageIsNotAssignedTwice) {
  // -1 stands for no assignment yet, which is the state ResetFontAssignment leaves.
  EXPECT_EQ(AssignedFontLanguage(), -1);
  EXPECT_TRUE(SelectLanguageFonts(3));
  EXPECT_FALSE(SelectLanguageFonts(3));
  EXPECT_TRUE(SelectLanguageFonts(kLanguageJapanese));
  EXPECT_EQ(AssignedFontLanguage(), kLanguageJapanese);
}

// Without a fonts file the strings-file language draws with the built-in fonts.
TEST_F(LanguageFontsTest, CustomLanguageWithoutFontsFileKeepsTheBuiltInFonts) {
  // SetUp cleared strings and fonts, and this call does not go through the language setting, so
  // the test sees just the fallback for empty custom slots.
  ASSERT_TRUE(SelectLanguageFonts(kLanguageCustom));
  for (int slot = 0; slot < gui::kNamedFontSlotCount; ++slot) {
    auto id = static_cast<BuiltInFontId>(slot);
    EXPECT_EQ(SlotFont(id), gui::BuiltInFont(id)) << gui::BuiltInFontName(id);
  }
  EXPECT_EQ(FontSlotCount(), 18);
}

// A global, because the step is set as a plain function pointer, which cannot carry a counter of
// its own.
int fontsStepRuns = 0;

void CountFontsStep() { ++fontsStepRuns; }

// The start-up step of the fonts runs only what a program that draws set:
// a tool without it selects no font (and so links none).
TEST(LanguageFontsStepTest, TheStepRunsOnlyWhatTheProgramSet) {
  fontsStepRuns = 0;
  SetLanguageFontsStep(nullptr);
  RunLanguageFontsStep();
  EXPECT_EQ(fontsStepRuns, 0);
  SetLanguageFontsStep(&CountFontsStep);
  // Running twice shows that the step is not limited to one run.
  RunLanguageFontsStep();
  RunLanguageFontsStep();
  EXPECT_EQ(fontsStepRuns, 2);
  // The step is global; clearing it keeps CountFontsStep out of later tests.
  SetLanguageFontsStep(nullptr);
}

}  // namespace
}  // namespace ostrel
