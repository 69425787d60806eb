// The language screen: its items, the choice with ENTER, the first start,
// and the caption drawn in the chosen language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/language/custom_fonts.h"
#include "frame/language/custom_strings.h"
#include "frame/language/font_roles.h"
#include "frame/texts/text_ids.h"
#include "screens/common/screen_messages.h"
#include "screens/setup/language_screen.h"
#include "frame/settings/settings_store.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/language/ui_messages_table.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/core/gui_window.h"
#include "platform/gui/text/text_codec.h"
#include "platform/storage/device_root.h"
#include "tests/support/shown_text.h"
#include "tests/support/test_root.h"
#include "tests/ui/ui_test_kit.h"

namespace ostrel {
namespace {

using testing::ScreenTest;

// Opens the language screen on a real desktop, works it with queued keys and checks the result in
// the stored settings, in the loaded texts and fonts, and in the drawn pixels. UseLanguage has to
// run before Open, because it brings the setting, the current language, the texts and the fonts
// into step for the new screen. BeneathWindow counts the change message that arrives under the
// closing screen, while RecordSuccessor notes the desktop passed on at a first start. Language,
// fonts and custom strings live outside the fixture, so its constructor and destructor put them
// back around each test.
class BeneathWindow : public gui::GuiWindow {
 public:
  BeneathWindow() : gui::GuiWindow(gui::GuiRect(0, 0, 239, 319)) {}
  int Message(const gui::GuiMessage& message) override {
    if (message.type == kMsgSettingChanged) ++settingChanged;
    return gui::GuiWindow::Message(message);
  }
  int settingChanged = 0;
};

// At namespace scope because the successor is handed over as a plain function address, which
// cannot carry a capture. The constructor nulls it again, so a call recorded by an earlier test
// cannot satisfy a later one.
gui::GuiDesktop* openedAfterLanguage = nullptr;
void RecordSuccessor(gui::GuiDesktop* desktop) { openedAfterLanguage = desktop; }

class LanguageScreenTest : public ScreenTest {
 protected:
  LanguageScreenTest() {
    storage::SetDeviceRoot(root_.Path());
    ResetCustomStrings();
    ResetFontAssignment();
    openedAfterLanguage = nullptr;
    SetFirstStartSuccessor(&RecordSuccessor);
  }
  // The settings go back to factory values before the language is applied and the texts are
  // loaded, since those two steps work from the setting. The double-byte provider is cleared by
  // hand because a switch to Japanese leaves it active.
  ~LanguageScreenTest() override {
    SetFirstStartSuccessor(nullptr);
    ResetCustomStrings();
    ResetFontAssignment();
    ResetSettingsToFactory();
    ApplyLanguageSetting();
    LoadUiMessages();
    gui::SetDoubleByteTextProvider(nullptr);
  }
  // Setting first, then the current language, then its texts and fonts. With a step left out, a
  // screen could show one language's texts in another's fonts.
  void UseLanguage(int language) {
    WriteSetting(setting::UiLanguage, int32_t{language});
    ApplyLanguageSetting();
    LoadUiMessages();
    ApplyLanguageFonts();
  }
  // The returned pointer is good until a key closes the screen; the tests do not delete it.
  LanguageScreen* Open(bool firstStart) {
    auto* screen = new LanguageScreen(firstStart);
    desktop_->Add(screen, true);
    return screen;
  }
  std::vector<std::string> ItemTexts(LanguageScreen* screen) {
    std::vector<std::string> texts;
    for (gui::GuiWidget* row : screen->List()->Rows()) texts.push_back(static_cast<gui::GuiTextItem*>(row)->Text());
    return texts;
  }
  testing::TestRoot root_;

  // White (text) pixels of the caption line, above its rule.
  int CaptionTextPixels() {
    // Draws what is pending first, so the count is taken from the present screen and not from an
    // older picture.
    desktop_->DrawInvalid();
    return CountIn(gui::GuiRect(1, 1, 238, 16), gui::kColorWhite);
  }
};

TEST_F(LanguageScreenTest, ListsTheLanguagesWithTheCurrentOneSelected) {
  UseLanguage(2);
  LanguageScreen* screen = Open(false);
  // The French literal is split in two because a hex escape takes every hex digit that follows:
  // unsplit, the "a" of "ais" would become part of the escape.
  EXPECT_EQ(ItemTexts(screen), (std::vector<std::string>{"English", "Fran\xE7" "ais", "Deutsch", "Nederlands", "Suomi",
                                                         "Espa\xF1ol", "Italiano", "Portugu\xEAs", "Svenska", "Japanese"}));
  std::vector<int> ids;
  for (gui::GuiWidget* row : screen->List()->Rows()) ids.push_back(row->Id());
  // A row's id is its language number plus 3: German, language 2, has id 5, and Japanese, language
  // 9, has id 12.
  EXPECT_EQ(ids, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(screen->List()->Current()->Id(), 5);
  EXPECT_EQ(screen->SelectedId(), 5);
  EXPECT_EQ(static_cast<gui::GuiTextItem*>(screen->List()->Current())->Font(), SlotFont(gui::BuiltInFontId::kArial15));
}

TEST_F(LanguageScreenTest, InJapaneseFrenchAndPortugueseLoseTheirAccentsAndCustomStringsAddAnItem) {
  root_.WriteFile("DaVadero/CustomStrings", "1.44\r\nKlingon\r\n");
  LoadCustomStringsFile();
  UseLanguage(kLanguageJapanese);
  LanguageScreen* screen = Open(false);
  std::vector<std::string> texts = ItemTexts(screen);
  // Ten built-in languages and the one from the custom strings file, which takes the next id, 13.
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[1], "French");
  EXPECT_EQ(texts[7], "Portuguese");
  EXPECT_EQ(texts[10], "Klingon");
  EXPECT_EQ(screen->List()->Rows().back()->Id(), 13);
  EXPECT_EQ(screen->List()->Current()->Id(), 12);
}

// Drawn in Japanese: "Espa\xF1ol" keeps its n with tilde (a byte that the
// double-byte rules leave single), and every row keeps a clear pixel row at
// its top and bottom edge, so that the rows' 16-pixel glyphs touch neither
// each other nor the edges of the highlighted row.
TEST_F(LanguageScreenTest, InJapaneseEspanolIsDrawnWholeAndTheRowsDoNotTouch) {
  UseLanguage(kLanguageJapanese);
  LanguageScreen* screen = Open(false);
  desktop_->DrawInvalid();
  const gui::GuiFont* font = SlotFont(gui::BuiltInFontId::kArial15);
  ASSERT_EQ(font, gui::BuiltInFont(gui::BuiltInFontId::kJapanese16));
  const uint32_t* pixels = display_.Surface();
  EXPECT_TRUE(testing::ShowsText(pixels, "Espa\xF1ol", font));
  // The counter-check: this is what the row would read if the accented byte were dropped as half
  // of a double-byte pair.
  EXPECT_FALSE(testing::ShowsText(pixels, "Espaol", font)) << "the n with tilde is not lost";

  const std::vector<gui::GuiWidget*> rows = screen->List()->Rows();
  ASSERT_EQ(rows.size(), 10u);
  int highlighted = 0;
  for (gui::GuiWidget* row : rows) {
    const auto* item = static_cast<gui::GuiTextItem*>(row);
    const gui::GuiRect& r = row->Rect();
    SCOPED_TRACE(item->Text());
    EXPECT_TRUE(testing::ShowsTextIn(pixels, r, item->Text(), font));
    // The edge rows are all of the row's background: no glyph pixel.
    const uint32_t background = pixels[r.top * gui::kScreenWidth + r.left];
    for (const int y : {r.top, r.bottom}) {
      int ink = 0;
      // The comparison adds 1 for each pixel that differs from the background; left, right, top
      // and bottom all belong to the row.
      for (int x = r.left; x <= r.right; ++x) ink += pixels[y * gui::kScreenWidth + x] != background;
      EXPECT_EQ(ink, 0) << "row " << y;
    }
    if (background == gui::kGuiPalette[gui::kColorBlue]) ++highlighted;
  }
  EXPECT_EQ(highlighted, 1) << "the current row's bar";
}

TEST_F(LanguageScreenTest, EnterTakesTheSelectedLanguageAndTellsTheWindowBeneath) {
  auto* beneath = new BeneathWindow();
  // Added before the language screen, so that it lies under it and is on top once that closes.
  desktop_->Add(beneath, false);
  UseLanguage(0);
  Open(false);
  PushKey(gui::kKeyDown);
  PushKey(gui::kKeyDown);
  PushKey(gui::kKeyEnter);
  RunLoop();
  EXPECT_EQ(ReadSetting(setting::UiLanguage), 2);
  EXPECT_EQ(CurrentLanguage(), 2);
  EXPECT_EQ(ReadSetting(setting::LanguageChosen), 1);
  EXPECT_STREQ(GetUiMessage(text::kLanguage), LanguageTable()[text::kLanguage.Number()].texts[2]);
  EXPECT_EQ(AssignedFontLanguage(), 2);
  EXPECT_EQ(desktop_->TopWindow(), beneath);
  EXPECT_EQ(beneath->settingChanged, 1);
  EXPECT_EQ(openedAfterLanguage, nullptr);
}

TEST_F(LanguageScreenTest, EscapeClosesWithoutAChangeOutsideTheFirstStart) {
  UseLanguage(3);
  Open(false);
  PushKey(gui::kKeyDown);
  PushKey(gui::kKeyEsc);
  RunLoop();
  EXPECT_EQ(desktop_->TopWindow(), nullptr);
  EXPECT_EQ(ReadSetting(setting::UiLanguage), 3);
  EXPECT_EQ(ReadSetting(setting::LanguageChosen), 0);
}

TEST_F(LanguageScreenTest, FirstStartSwallowsOtherKeysThenOpensTheNextScreen) {
  UseLanguage(0);
  LanguageScreen* screen = Open(true);
  PushKey(gui::kKeyEsc);
  PushKey(gui::kKeyLeft);
  RunLoop();
  ASSERT_EQ(desktop_->TopWindow(), screen) << "the user must choose";
  // English is row 0 and Japanese row 9, hence nine steps down.
  for (int i = 0; i < 9; ++i) PushKey(gui::kKeyDown);  // to Japanese, the last item
  PushKey(gui::kKeyEnter);
  RunLoop();
  EXPECT_EQ(ReadSetting(setting::UiLanguage), kLanguageJapanese);
  EXPECT_EQ(ReadSetting(setting::LanguageChosen), 1);
  EXPECT_EQ(openedAfterLanguage, desktop_.get());
  EXPECT_TRUE(gui::DoubleByteTextActive());
  EXPECT_EQ(FontSlotCount(), 21);
  EXPECT_EQ(SlotFont(gui::BuiltInFontId::kArial15), gui::BuiltInFont(gui::BuiltInFontId::kJapanese16));
}

// The caption shows "Language" in the current language's texts and fonts:
// text pixels in English, and other text pixels after a switch to Japanese.
TEST_F(LanguageScreenTest, CaptionIsDrawnInTheChosenLanguage) {
  UseLanguage(0);
  Open(false);
  const int english = CaptionTextPixels();
  EXPECT_GT(english, 50);
  for (int i = 0; i < 9; ++i) PushKey(gui::kKeyDown);
  PushKey(gui::kKeyEnter);
  RunLoop();
  ASSERT_EQ(CurrentLanguage(), kLanguageJapanese);
  // ENTER closed the first screen, so a second one is opened to draw its caption with the new
  // texts and fonts.
  Open(false);
  const int japanese = CaptionTextPixels();
  EXPECT_GT(japanese, 50);
  EXPECT_NE(japanese, english);
}

}  // namespace
}  // namespace ostrel
