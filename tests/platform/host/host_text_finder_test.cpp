// Texts found on the display by their look: in any pair of colours, inside an
// area, in one font or any of the kit's Latin fonts; never a text that
// differs by a letter, that is cut by the area, or that does not fit. The
// words drawn to be searched for are not judged by the text-fit check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/text_fit_check.h"
#include "platform/host/text_finder.h"

namespace {

using namespace ostrel;
using ostrel::host::AnyFontText;
using ostrel::host::TextPattern;

class TextFinderTest : public ::testing::Test {
 protected:
  void SetUp() override { display.FillRect(display.ScreenRect(), gui::kColorWhite); }
  void Draw(int x, int y, const char* text, gui::GuiColor ink, gui::GuiColor back, gui::BuiltInFontId font) {
    display.DrawText(x, y, text, gui::GuiBrush{ink, back, gui::kBrushFill}, gui::BuiltInFont(font));
  }
  gui::GuiDisplay display;
};

TEST_F(TextFinderTest, FoundInAnyColoursOnlyWhereItLies) {
  const gui::GuiFont* font = gui::BuiltInFont(gui::BuiltInFontId::kBArial15);
  Draw(40, 200, "Routes", gui::kColorWhite, gui::kColorSteelBlue, gui::BuiltInFontId::kBArial15);
  const TextPattern routes("Routes", font);
  EXPECT_TRUE(routes.FoundIn(display.Surface()));
  EXPECT_TRUE(routes.FoundIn(display.Surface(), gui::GuiRect(30, 190, 150, 230)));
  EXPECT_FALSE(routes.FoundIn(display.Surface(), gui::GuiRect(50, 190, 150, 230))) << "its first letter is outside";
  EXPECT_FALSE(routes.FoundIn(display.Surface(), gui::GuiRect(0, 0, 239, 150)));
  EXPECT_FALSE(TextPattern("Router", font).FoundIn(display.Surface()));
  EXPECT_FALSE(TextPattern("Routes", gui::BuiltInFont(gui::BuiltInFontId::kArial11)).FoundIn(display.Surface()))
      << "another font draws other glyphs";
  EXPECT_FALSE(routes.FoundIn(nullptr));
}

TEST_F(TextFinderTest, ABlankScreenOrAnUnfittingTextShowsNothing) {
  const gui::GuiFont* font = gui::BuiltInFont(gui::BuiltInFontId::kSmall8);
  EXPECT_FALSE(TextPattern("Menu", font).FoundIn(display.Surface())) << "ink and background must differ";
  EXPECT_FALSE(TextPattern("", font).FoundIn(display.Surface()));
  EXPECT_FALSE(TextPattern(" ", font).FoundIn(display.Surface())) << "a text without ink";
  const std::string wide(200, 'W');
  Draw(0, 0, wide.c_str(), gui::kColorBlack, gui::kColorWhite, gui::BuiltInFontId::kSmall8);
  EXPECT_FALSE(TextPattern(wide.c_str(), font).FoundIn(display.Surface())) << "wider than the screen";
}

TEST_F(TextFinderTest, AnyFontFindsTheTextInEachLatinFont) {
  for (int i = 0; i < gui::kNamedFontSlotCount; ++i) {
    SetUp();
    Draw(5, 150, "Satellites 3D", gui::kColorBlack, gui::kColorYellow, gui::BuiltInFontId(i));
    EXPECT_TRUE(AnyFontText("Satellites 3D").FoundIn(display.Surface())) << gui::BuiltInFontName(gui::BuiltInFontId(i));
    EXPECT_FALSE(AnyFontText("Satellites 2D").FoundIn(display.Surface())) << gui::BuiltInFontName(gui::BuiltInFontId(i));
  }
}

// The check hears what is drawn on the display, before and after a search,
// and nothing of the search's own words, which in the wider fonts run past
// the screen.
TEST_F(TextFinderTest, TheTextFitCheckHearsNothingOfTheSearchedWords) {
  struct Recording {
    gui::TextFitRecorder fit;
    Recording() { gui::SetTextFitSink(&fit); }
    ~Recording() { gui::SetTextFitSink(nullptr); }
  } recording;
  const std::vector<gui::CutText>& cuts = recording.fit.cuts;
  Draw(200, 100, "Zebra crossing", gui::kColorBlack, gui::kColorWhite, gui::BuiltInFontId::kBArial16);
  ASSERT_EQ(cuts.size(), 1u) << "a text past the screen's right edge";
  EXPECT_FALSE(AnyFontText("Invented demo town").FoundIn(display.Surface()));
  EXPECT_FALSE(TextPattern("Zebra crossing", gui::BuiltInFont(gui::BuiltInFontId::kBArial32)).FoundIn(display.Surface()));
  EXPECT_EQ(cuts.size(), 1u) << cuts.back().text;
  EXPECT_TRUE(gui::TextFitCheckOn());
  Draw(210, 150, "Pedestrians", gui::kColorBlack, gui::kColorWhite, gui::BuiltInFontId::kArial11);
  ASSERT_EQ(cuts.size(), 2u) << "the check goes on after the search";
  EXPECT_EQ(cuts[0].text, "Zebra crossing");
  EXPECT_EQ(cuts[1].text, "Pedestrians");
}

}  // namespace
