// The heading rose page through the real kit: the tape's x as a table
// against 2.4 pixels a degree worked out here, the letters and ticks of the
// tape for two courses, the destination marker by its waypoint's symbol
// (from the solution, and by the great-circle bearing worked out here when
// there is none), no markers without a fix, and the customize walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/customize_popup.h"
#include "screens/nav/pages/heading_rose_page.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "platform/gui/core/text_fit_check.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/maths_constants.h"
#include "tests/support/shown_text.h"
#include "screens/nav/pages/data_field_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {
namespace heading_rose_page_test {

using gui::GuiRect;
using testing::NavScreenTest;
using testing::kDeg;
using testing::kPi;

constexpr double kLat = 47.0, kLon = 8.0;

// x on the tape of a bearing relative to the course, in degrees.
int ExpectedX(double relativeDeg) {
  double d = std::fmod(relativeDeg + 180.0, 360.0);
  if (d < 0) d += 360.0;
  return int(std::floor(2.4 * d + 1e-9)) - 313;
}

TEST(HeadingRoseTapeTest, TapeXAsATable) {
  const struct {
    double angle, variation;
  } cases[] = {{0, 0},          {kPi / 2, 0},        {-kPi / 2, 0},          {kPi, 0},       {4 * kPi, 0},
               {-6 * kPi, 0},   {30 * kDeg, 0},      {-170 * kDeg, 0},       {0, 10 * kDeg}, {5 * kDeg, -20 * kDeg},
               {179 * kDeg, 0}, {-179.5 * kDeg, 0}};
  for (auto c : cases) {
    const int expected = ExpectedX((c.angle - c.variation) / kDeg);
    EXPECT_NEAR(HeadingRosePage::TapeXOf(c.angle, c.variation), expected, 1) << c.angle << " " << c.variation;
  }
  EXPECT_EQ(HeadingRosePage::TapeXOf(0, 0), 119);
  EXPECT_EQ(HeadingRosePage::TapeXOf(-kPi / 2, 0), -97);
  EXPECT_EQ(HeadingRosePage::TapeXOf(kPi / 2, 0), 335);
  EXPECT_EQ(HeadingRosePage::TapeXOf(std::nan(""), 0), 119) << "a non-number is straight ahead";
}

class HeadingRosePageTest : public NavScreenTest {
 protected:
  HeadingRosePageTest() { Reset(); }
  ~HeadingRosePageTest() override {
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
  HeadingRosePage* Open() {
    WriteSetting(setting::NavPageIndex, int32_t{7});
    OpenCurrentNavigationPage();
    RunLoop();
    desktop_->DrawInvalid();
    return TopAs<HeadingRosePage>();
  }
  static int GotoTo(double latDeg, double lonDeg, uint8_t icon) {
    WaypointRecord w{};
    std::memcpy(w.name, "TARGET", 6);
    w.latitude = latDeg * kDeg;
    w.longitude = lonDeg * kDeg;
    w.icon = icon;
    const int slot = WaypointStore::Add(w);
    EXPECT_GE(slot, 0);
    EXPECT_EQ(StartGoto(slot), 1);
    return slot;
  }
  void CloseAllWindows() {
    for (gui::GuiWidget* w : Windows()) w->Destroy();
    RunLoop();
  }
  gui::GuiColor At(int x, int y) const { return display_.GetPixel(x, y); }
  // The text centred on (cx, cy) in the font, found within a pixel.
  bool ShowsCentred(int cx, int cy, const char* text, const gui::GuiFont* font) const {
    const int w = display_.TextWidth(text, font), h = display_.TextHeight(font);
    return testing::ShowsTextIn(display_.Surface(), GuiRect(cx - w / 2 - 1, cy - h / 2 - 1, cx - w / 2 + w, cy - h / 2 + h),
                                text, font);
  }
  bool ShowsGlyph(int cx, char glyph) const {
    const char text[2] = {glyph, '\0'};
    return ShowsCentred(cx, HeadingRosePage::kMarkerRow, text, NavSymbolFont());
  }
};

TEST_F(HeadingRosePageTest, LayoutOfTheSixFields) {
  HeadingRosePage* page = Open();
  ASSERT_NE(page, nullptr);
  const GuiRect boxes[6] = {GuiRect(2, 34, 117, 86),   GuiRect(2, 88, 117, 140),   GuiRect(2, 142, 117, 194),
                            GuiRect(121, 34, 237, 86), GuiRect(121, 88, 237, 140), GuiRect(121, 142, 237, 194)};
  const char* labels[6] = {"Speed", "VMG", "Heading", "Distance", "XTE", "Bearing"};
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(page->FieldBox(i), nullptr);
    EXPECT_EQ(page->FieldBox(i)->Rect(), boxes[i]) << i;
    EXPECT_STREQ(page->FieldBox(i)->HeaderPrompt()->Text(), labels[i]) << i;
  }
  EXPECT_STREQ(page->CaptionText(), "To:");
  EXPECT_EQ(At(5, 210), gui::kColorDarkGray);
  EXPECT_EQ(At(5, 225), gui::kColorBlack) << "the band's top row";
  EXPECT_EQ(At(5, 279), gui::kColorBlack) << "the band's bottom row";
  EXPECT_EQ(At(5, 240), gui::kColorWhite);
}

TEST_F(HeadingRosePageTest, TheTapeFollowsTheCourse) {
  StandAt(kLat, kLon, 0);
  Open();
  EXPECT_TRUE(ShowsCentred(119, 252, "N", DataFieldValueFont()));
  EXPECT_TRUE(ShowsCentred(119 + 72, 252, " 30", DefaultTextFont()));
  EXPECT_TRUE(ShowsCentred(119 - 72, 252, "330", DefaultTextFont()));
  // Between the labels two short ticks at the band's edges.
  EXPECT_EQ(At(143, 227), gui::kColorBlack);
  EXPECT_EQ(At(143, 240), gui::kColorWhite);
  EXPECT_EQ(At(143, 276), gui::kColorBlack);

  StandAt(kLat, kLon, 90);
  Tick();
  desktop_->DrawInvalid();
  EXPECT_TRUE(ShowsCentred(119, 252, "E", DataFieldValueFont()));
  EXPECT_FALSE(ShowsCentred(119, 252, "N", DataFieldValueFont()));
  EXPECT_TRUE(ShowsCentred(119 - 72, 252, " 60", DefaultTextFont()));

  // Between ticks the red dotted lubber line shows: pattern 0110 repeated.
  StandAt(kLat, kLon, 5);
  Tick();
  desktop_->DrawInvalid();
  int red = 0, white = 0;
  for (int y = 226; y < 279; ++y) {
    red += At(119, y) == gui::kColorRed;
    white += At(119, y) == gui::kColorWhite;
  }
  EXPECT_GT(red, 20);
  EXPECT_GT(white, 20);
}

// Whatever the course, a label shows only whole: one that would cross the
// screen's edge waits off the tape until it has slid in, its tick showing.
TEST_F(HeadingRosePageTest, TapeLabelsAtTheScreensEdgesShowWholeOrNotAtAll) {
  gui::TextFitRecorder fit;
  gui::SetTextFitSink(&fit);
  StandAt(kLat, kLon, 0);
  Open();
  for (int course = 0; course < 360; course += 2) {
    StandAt(kLat, kLon, course);
    Tick();
    desktop_->DrawInvalid();
  }
  EXPECT_TRUE(fit.cuts.empty()) << fit.cuts.size() << " cut, the first " << fit.cuts.front().text;
  // At 83 degrees " 30" would straddle the left edge; "60" lies inside.
  StandAt(kLat, kLon, 83);
  Tick();
  desktop_->DrawInvalid();
  EXPECT_TRUE(ShowsCentred(119 - int(std::lround(23 * 2.4)), 252, " 60", DefaultTextFont()));
  EXPECT_EQ(CountIn(GuiRect(0, 240, 2, 262), gui::kColorBlack), 0) << "nothing of \" 30\" at the edge";
  gui::SetTextFitSink(nullptr);
}

TEST_F(HeadingRosePageTest, MagneticNorthSubtractsTheVariation) {
  StandAt(64.1, -21.9, 0);
  const double variation = MagneticVariation(float(64.1 * kDeg), float(-21.9 * kDeg));
  WriteSetting(setting::NorthReference, int32_t{1});
  HeadingRosePage* page = Open();
  EXPECT_EQ(page->TapeX(0.0f, false), 119);
  EXPECT_NEAR(page->TapeX(0.0f, true), ExpectedX(-variation / kDeg), 1);
  WriteSetting(setting::NorthReference, int32_t{0});
  EXPECT_EQ(page->TapeX(0.0f, true), 119);
}

// A destination with icon n shows glyph n + 1; from the solution's bearing,
// else from the great-circle bearing from the fix.
TEST_F(HeadingRosePageTest, TheDestinationByItsWaypointSymbol) {
  StandAt(kLat, kLon, 0);
  GotoTo(kLat + 0.01, kLon, 5);
  NavSolution s{};
  s.bearing = float(20 * kDeg);
  s.distance = 1000;
  SetNavSolution(s);
  Open();
  EXPECT_TRUE(ShowsGlyph(119 + 48, 6));
  CloseAllWindows();

  Reset();
  StandAt(kLat, kLon, 0);
  GotoTo(kLat + 0.01, kLon + 0.01, 9);
  ResetNavSolution();
  // Spherical initial bearing, worked out here.
  const double p1 = kLat * kDeg, p2 = (kLat + 0.01) * kDeg, dl = 0.01 * kDeg;
  const double bearing = std::atan2(std::sin(dl) * std::cos(p2),
                                    std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
  Open();
  EXPECT_TRUE(ShowsGlyph(ExpectedX(bearing / kDeg), 10)) << bearing / kDeg;
  CloseAllWindows();

  // Without a fix: no marker.
  Reset();
  StandAt(kLat, kLon, 0);
  GotoTo(kLat + 0.01, kLon, 5);
  SetNavSolution(s);
  ClearFix();
  StatusFlags().fetch_and(~kStatusPositionAvailable);
  Open();
  EXPECT_FALSE(ShowsGlyph(119 + 48, 6));
  EXPECT_TRUE(ShowsCentred(119, 252, "N", DataFieldValueFont())) << "the tape for course 0";
}

// The destination's marker rides the tape, which is wider than the screen:
// at any bearing it shows whole or not at all.
TEST_F(HeadingRosePageTest, TheDestinationMarkerShowsWholeOrNotAtAll) {
  StandAt(kLat, kLon, 0);
  GotoTo(kLat + 0.01, kLon, 5);
  NavSolution s{};
  s.distance = 1000;
  gui::TextFitRecorder fit;
  gui::SetTextFitSink(&fit);
  Open();
  for (int bearing = 0; bearing < 360; bearing += 2) {
    s.bearing = float(bearing * kDeg);
    SetNavSolution(s);
    Tick();
    desktop_->DrawInvalid();
  }
  for (const gui::CutText& cut : fit.cuts) {
    ADD_FAILURE() << "\"" << cut.text << "\" at " << cut.ink.left << ".." << cut.ink.right << " past "
                  << cut.box.left << ".." << cut.box.right;
  }
  gui::SetTextFitSink(nullptr);
  s.bearing = float(20 * kDeg);
  SetNavSolution(s);
  Tick();
  desktop_->DrawInvalid();
  EXPECT_TRUE(ShowsGlyph(119 + 48, 6)) << "in view: drawn";
}

TEST_F(HeadingRosePageTest, CustomizeWalksByRows) {
  HeadingRosePage* page = Open();
  ExpectCustomizeWalk(page, page->Walk(), 6, {3, 1, 4, 2, 5, 0});
}

}  // namespace heading_rose_page_test
}  // namespace
}  // namespace ostrel
