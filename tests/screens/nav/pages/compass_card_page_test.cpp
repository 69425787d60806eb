// The compass card page through the real kit, judged by the pixels: the
// needle's red and yellow halves along directions worked out here with the
// library's sine (not the page's 16.16 table), the card's labels drawn
// transparently over the needle, the markers kept between rows 144 and 297,
// the card turned by the heading and by the magnetic variation, the partial
// redraw of the fields that leaves the card alone, and the customize walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/language/nav_symbol_font.h"
#include "frame/settings/settings_store.h"
#include "geodesy/earth/magnetic_variation.h"
#include "frame/base/status_flags.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/state/navigation_state.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "screens/nav/pages/compass_card_page.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/customize_popup.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/maths_constants.h"
#include "tests/support/shown_text.h"
#include "screens/nav/pages/data_field_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using gui::GuiRect;
using testing::NavScreenTest;
using testing::kDeg;

constexpr double kLat = 47.0, kLon = 8.0;
constexpr int kCx = 119, kCy = 234;

class CompassCardPageTest : public NavScreenTest {
 protected:
  CompassCardPageTest() { Reset(); }
  ~CompassCardPageTest() override {
    Reset();
    ResetFixPipeline();
  }
  static void Reset() {
    InstallNavigationTargetReceivers();
    ClearGoto();
    InitNavigationState(2);
    WaypointStore::Validate(2);
    WaypointMessageStore::Validate(2);
    WaypointNameIndex::Rebuild();
    ResetNavSolution();
    ResetFixPipeline();
    WriteSetting(setting::NorthReference, int32_t{0});
  }
  CompassCardPage* Open() {
    WriteSetting(setting::NavPageIndex, int32_t{2});
    OpenCurrentNavigationPage();
    RunLoop();
    desktop_->DrawInvalid();
    return TopAs<CompassCardPage>();
  }
  void Redraw() {
    Tick();
    desktop_->DrawInvalid();
  }
  // A Goto whose solution puts the destination at the bearing (degrees).
  static void GotoAtBearing(double bearingDeg) {
    WaypointRecord w{};
    std::memcpy(w.name, "TARGET", 6);
    w.latitude = (kLat + 0.01) * kDeg;
    w.longitude = kLon * kDeg;
    const int slot = WaypointStore::Add(w);
    ASSERT_GE(slot, 0);
    ASSERT_EQ(StartGoto(slot), 1);
    NavSolution s{};
    s.bearing = float(bearingDeg * kDeg);
    s.distance = 1000.0f;
    SetNavSolution(s);
  }
  void CloseAll() {
    for (gui::GuiWidget* w : Windows()) w->Destroy();
    RunLoop();
  }
  gui::GuiColor At(int x, int y) const { return display_.GetPixel(x, y); }
  // The screen pixel at a distance along and across (to the left of) a
  // screen angle from the card's centre, by the library's sine.
  gui::GuiColor AlongNeedle(double angleDeg, double along, double across) const {
    const double a = angleDeg * kDeg;
    const double x = kCx + along * std::cos(a) - across * std::sin(a);
    const double y = kCy - along * std::sin(a) - across * std::cos(a);
    return At(int(std::lround(x)), int(std::lround(y)));
  }
  // Every pixel of the glyph drawn white with its top-left corner at (x, y).
  bool ShowsGlyphAt(int x, int y, char glyph) {
    const char text[2] = {glyph, '\0'};
    const gui::GuiFont* font = NavSymbolFont();
    gui::GuiBitmap mask(display_.TextWidth(text, font), display_.TextHeight(font), gui::kColorBlack);
    display_.SetDrawTarget(&mask);
    display_.DrawText(0, 0, text, gui::GuiBrush{gui::kColorWhite, gui::kColorBlack, 0}, font, 1);
    display_.SetDrawTarget(nullptr);
    int lit = 0;
    for (int j = 0; j < mask.height; ++j) {
      for (int i = 0; i < mask.width; ++i) {
        if (mask.pixels[size_t(j) * mask.width + i] != gui::kColorWhite) continue;
        ++lit;
        if (At(x + i, y + j) != gui::kColorWhite) return false;
      }
    }
    return lit > 0;
  }
};

TEST_F(CompassCardPageTest, LayoutOfTheFieldsAndTheCard) {
  CompassCardPage* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->OpenedBy(), 0);
  const GuiRect boxes[4] = {GuiRect(2, 38, 117, 90), GuiRect(121, 38, 237, 90), GuiRect(2, 92, 117, 144),
                            GuiRect(121, 92, 237, 144)};
  const char* labels[4] = {"Bearing", "Heading", "Distance", "Speed"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(page->FieldBox(i), nullptr);
    EXPECT_EQ(page->FieldBox(i)->Rect(), boxes[i]) << i;
    EXPECT_STREQ(page->FieldBox(i)->HeaderPrompt()->Text(), labels[i]) << i;
  }
  EXPECT_STREQ(page->CaptionText(), "To:");
  EXPECT_EQ(At(5, 300), gui::kColorDarkGray) << "the page's background";
  EXPECT_EQ(At(kCx + 30, kCy + 30), gui::kColorWhite) << "the disc";
  EXPECT_EQ(At(kCx + 63, kCy), gui::kColorBlack) << "its outline";
  EXPECT_EQ(At(kCx + 3, kCy), gui::kColorBlack) << "the hub";
  for (int i = 0; i < CompassCardPage::kLabelCount; ++i) {
    EXPECT_GT(page->CardLabel(i).width, 0) << i;
    EXPECT_EQ(page->CardLabel(i).transparent, int(gui::kColorWhite)) << i;
  }
}

// The red half points to the destination's bearing relative to the course,
// the yellow half away from it.
TEST_F(CompassCardPageTest, NeedleTowardTheDestinationRelativeToTheCourse) {
  const struct {
    double course, bearing;
  } cases[] = {{0, 0}, {0, 90}, {0, 225}, {30, 120}, {300, 165}};
  for (auto c : cases) {
    Reset();
    StandAt(kLat, kLon, c.course);
    GotoAtBearing(c.bearing);
    CompassCardPage* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Heading(), int(c.course));
    EXPECT_EQ(page->NeedleBearing(), int(c.bearing));
    const double screen = 90.0 - (c.bearing - c.course);
    for (double across : {-3.0, 3.0}) {
      EXPECT_EQ(AlongNeedle(screen, 25, across), gui::kColorRed) << c.course << " " << c.bearing;
      EXPECT_EQ(AlongNeedle(screen + 180, 25, across), gui::kColorYellow) << c.course << " " << c.bearing;
    }
    EXPECT_NE(AlongNeedle(screen, 66, 0), gui::kColorRed) << "no further than the tip";
    EXPECT_NE(AlongNeedle(screen, 25, 9), gui::kColorRed) << "beside the shaft";
    CloseAll();
  }
}

// Without a destination the needle shows north on the card: up for a course
// of 0 with true north; a course of 90 turns the card so that N is on the
// left; magnetic north turns it by the variation.
TEST_F(CompassCardPageTest, WithoutADestinationTheNeedleShowsNorth) {
  StandAt(kLat, kLon, 0);
  CompassCardPage* page = Open();
  EXPECT_EQ(page->Destination(), -1);
  EXPECT_EQ(AlongNeedle(90, 25, 3), gui::kColorRed);
  CloseAll();
  StandAt(kLat, kLon, 90);
  page = Open();
  EXPECT_EQ(AlongNeedle(180, 25, 3), gui::kColorRed) << "N on the left";
  EXPECT_EQ(AlongNeedle(0, 25, 3), gui::kColorYellow);
  CloseAll();

  StandAt(64.1, -21.9);
  const double variation = MagneticVariation(float(64.1 * kDeg), float(-21.9 * kDeg)) / kDeg;
  ASSERT_LT(variation, -5.0);
  StandAt(64.1, -21.9, 0);
  WriteSetting(setting::NorthReference, int32_t{1});
  page = Open();
  const int expected = int(std::lround(variation + 360.0)) % 360;
  EXPECT_EQ(page->Variation(), expected);
  // North reads `variation` east of the course: screen angle 90 - variation.
  EXPECT_EQ(AlongNeedle(90.0 - variation, 25, 3), gui::kColorRed) << variation;
}

// The labels are drawn with white transparent: around the letter "N" the
// needle's red stays.
TEST_F(CompassCardPageTest, CardLabelsLeaveThePixelsAroundTheLettersAlone) {
  StandAt(kLat, kLon, 0);
  CompassCardPage* page = Open();
  const gui::GuiBitmap& n = page->CardLabel(0);
  const int x0 = kCx - (n.width + 1) / 2 + 1, y0 = (kCy - 40) - (n.height + 1) / 2 + 1;
  int green = 0, red = 0, white = 0;
  for (int y = y0; y < y0 + n.height; ++y) {
    for (int x = std::max(x0, kCx - 4); x <= std::min(x0 + n.width - 1, kCx + 4); ++x) {
      const gui::GuiColor c = At(x, y);
      green += c == gui::kColorGreen;
      red += c == gui::kColorRed;
      white += c == gui::kColorWhite;
    }
  }
  EXPECT_GT(green, 0) << "the letter";
  EXPECT_GT(red, 0) << "the needle between its strokes";
  EXPECT_EQ(white, 0) << "no white box over the needle";
}

TEST_F(CompassCardPageTest, MarkersAreKeptBetweenRows144And297) {
  const struct {
    double bearing;
    int x, y;
  } cases[] = {
      {180, 111, 297},  // 222 + 79 = 301 below the card
      {0, 111, 144},    // 222 - 79 = 143 into the fields
      {90, 111 + 79, 222},
  };
  for (auto c : cases) {
    Reset();
    StandAt(kLat, kLon, 0);
    GotoAtBearing(c.bearing);
    Open();
    EXPECT_TRUE(ShowsGlyphAt(c.x, c.y, kNavSymbolTarget)) << c.bearing;
    CloseAll();
  }
  // Without a fix no markers.
  Reset();
  StandAt(kLat, kLon, 0);
  GotoAtBearing(180);
  ClearFix();
  StatusFlags().fetch_and(~kStatusPositionAvailable);
  Open();
  EXPECT_FALSE(ShowsGlyphAt(111, 297, kNavSymbolTarget));
}

TEST_F(CompassCardPageTest, RedrawFieldsLeavesTheCardAndRedrawCardTheFields) {
  StandAt(kLat, kLon, 0);
  CompassCardPage* page = Open();
  display_.BeginDraw(display_.ScreenRect());
  display_.PutPixel(10, 20, gui::kColorMagenta);
  display_.PutPixel(10, 200, gui::kColorMagenta);
  display_.EndDraw();
  std::vector<uint32_t> before(display_.Surface(), display_.Surface() + 240 * 320);
  page->RedrawFields();
  EXPECT_NE(At(10, 20), gui::kColorMagenta) << "the fields drawn again";
  for (int y = 144; y < 320; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(display_.Surface()[y * 240 + x], before[size_t(y) * 240 + x]) << x << "," << y;
  display_.BeginDraw(display_.ScreenRect());
  display_.PutPixel(10, 20, gui::kColorMagenta);
  display_.EndDraw();
  before.assign(display_.Surface(), display_.Surface() + 240 * 320);
  page->RedrawCard();
  EXPECT_NE(At(10, 200), gui::kColorMagenta) << "the card drawn again";
  for (int y = 0; y < 144; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(display_.Surface()[y * 240 + x], before[size_t(y) * 240 + x]) << x << "," << y;
}

TEST_F(CompassCardPageTest, CustomizeWalksTopLeftBottomLeftTopRightBottomRight) {
  CompassCardPage* page = Open();
  ExpectCustomizeWalk(page, page->Walk(), 3, {2, 1, 3, 0});
}

}  // namespace
}  // namespace ostrel
