// The road view page through the real kit: the perspective of a quad as a
// table of hand-worked corners, the default road's edges against a
// projection worked out here in floating point, the heading tape and the
// sky band's straight-ahead point, the turn marks, the range keys, the
// road's cache (another route, a leg advance, a route changed in place,
// backtrack near the end of the built legs), a Goto 12,000 km away, the
// customize walk, and the sun and moon on the sky band against libnova
// (drawn with a custom symbol font that gives them shapes).
#include <gtest/gtest.h>
#include <libnova/julian_day.h>
#include <libnova/lunar.h>
#include <libnova/solar.h>
#include <libnova/transform.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "frame/language/custom_fonts.h"
#include "frame/language/custom_strings.h"
#include "frame/language/font_roles.h"
#include "frame/language/nav_symbol_font.h"
#include "frame/settings/settings_store.h"
#include "geodesy/earth/magnetic_variation.h"
#include "frame/base/status_flags.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/state/navigation_state.h"
#include "navigation/guidance/backtrack.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/nav_math.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "frame/time/gps_clock.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "platform/storage/device_root.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/customize_popup.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/nav/pages/road_view_page.h"
#include "screens/nav/pages/road_view_window.h"
#include "screens/nav/pages/sun_moon_marks.h"
#include "screens/waypoints/edit/route_upkeep.h"
#include "tests/frame/custom_files_fixture.h"
#include "platform/gui/core/text_fit_check.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/maths_constants.h"
#include "tests/support/shown_text.h"
#include "tests/support/test_root.h"
#include "screens/nav/pages/data_field_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {
namespace road_view_page_test {

using gui::GuiRect;
using testing::kMetresPerDegree;
using testing::kPi;
using testing::NavScreenTest;
using testing::kDeg;

constexpr double kLat = 47.0, kLon = 8.0;
constexpr int kTop = 144, kBottom = 316, kLeft = 3, kRight = 236;  // the window's client area
constexpr int kSkyRow = kTop + 44;

TEST(RoadViewProjectionTest, QuadsAsHandWorkedCorners) {
  struct Case {
    const char* what;
    std::array<RoadCorner, 4> in;
    bool visible;
    std::array<RoadCorner, 4> out;
  };
  const Case cases[] = {
      // Wholly ahead: both ends scaled by 80 / (80 + depth), that is
      // (v x 81920 / (depth - 264)) >> 10 with depth counted from the
      // band's far edge: -10 x 81920 / 180 = -4551, >> 10 = -5.
      {"ahead",
       {{{-10, -100}, {-10, -1000}, {10, -100}, {10, -1000}}},
       true,
       {{{-5, -45}, {-1, -75}, {4, -45}, {0, -75}}}},
      // 12,000 km ahead at a metre a pixel: just under the horizon, 80
      // pixels above the eye, not on the eye.
      {"far",
       {{{-344, 0}, {-344, -12000000}, {344, 0}, {344, -12000000}}},
       true,
       {{{-344, 0}, {-1, -80}, {344, 0}, {0, -80}}}},
      // Straddling the band's far edge (y = 344): the near corners move to
      // the crossing, (ya xb - yb xa) / (ya - yb) with y = 0 below 344.
      {"straddling",
       {{{-100, 500}, {20, -700}, {60, 500}, {180, -700}}},
       true,
       {{{-84, 344}, {2, -72}, {75, 344}, {18, -72}}}},
      // Wholly behind the band: invisible.
      {"behind", {{{-10, 500}, {-10, 600}, {10, 500}, {10, 600}}}, false, {}},
      // Within the band behind the eye: drawn as it is.
      {"plan", {{{-30, 300}, {-30, 100}, {30, 300}, {30, 100}}}, true, {{{-30, 300}, {-30, 100}, {30, 300}, {30, 100}}}},
  };
  for (const Case& c : cases) {
    std::array<RoadCorner, 4> q = c.in;
    ASSERT_EQ(RoadViewWindow::ProjectQuad(q), c.visible) << c.what;
    if (!c.visible) continue;
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(q[k].x, c.out[k].x) << c.what << " corner " << k;
      EXPECT_EQ(q[k].y, c.out[k].y) << c.what << " corner " << k;
    }
  }
}

TEST(RoadViewProjectionTest, PolarOffsetByWholeDegrees) {
  const struct {
    float radius;
    double degrees;
    int x, y;
  } cases[] = {{1000, 0, 0, -1000}, {1000, 90, 1000, 0}, {1000, 180, 0, 1000}, {1000, 270, -1000, 0},
               {1000, 30.4, 500, -866}, {1000, 30.6, 515, -857}, {2.0e7f, 45, 14142135, -14142135}};
  for (auto c : cases) {
    const RoadOffset o = RoadViewWindow::PolarOffset(c.radius, c.degrees * kDeg);
    EXPECT_NEAR(o.x, c.x, 1) << c.degrees;
    EXPECT_NEAR(o.y, c.y, 1) << c.degrees;
  }
  const RoadOffset huge = RoadViewWindow::PolarOffset(1e30f, 0.0);
  EXPECT_LT(std::abs(huge.y), 30000000) << "cut to the earth's distances";
  const RoadOffset nan = RoadViewWindow::PolarOffset(std::nanf(""), 0.0);
  EXPECT_EQ(nan.x, 0);
  EXPECT_EQ(nan.y, 0);
}

TEST(RoadViewProjectionTest, KeysStepTheRangeAndAStrayValueBecomesOnePointZero) {
  for (int32_t s = 0; s < 5; ++s) {
    EXPECT_EQ(RoadViewPage::NextScale(s, gui::kKeyZoomOut), (s + 1) % 5);
    EXPECT_EQ(RoadViewPage::NextScale(s, gui::kKeyZoomIn), (s + 4) % 5);
  }
  for (int32_t stray : {-1, 5, 1000}) {
    EXPECT_EQ(RoadViewPage::NextScale(stray, gui::kKeyZoomIn), 2);
    EXPECT_EQ(RoadViewPage::NextScale(stray, gui::kKeyZoomOut), 2);
    EXPECT_STREQ(kRoadViewScaleLabels[size_t(RoadViewScaleIndex(stray))], "1.0");
  }
}

// The marks the pages share compute nothing for a position that is none:
// both bodies below the horizon, until a real position computes them again.
TEST(SunMoonMarksTest, APositionOutOfRangeHidesBothBodies) {
  SunMoonMarks marks;
  ASSERT_TRUE(marks.Update(0.0, 0.0));
  const SunMoonSky first = marks.Sky();
  for (const auto& [lat, lon] : {std::pair{std::numeric_limits<double>::quiet_NaN(), 0.1}, std::pair{0.8, -2.4e307},
                                 std::pair{2.0, 0.1}, std::pair{0.8, std::numeric_limits<double>::infinity()}}) {
    EXPECT_TRUE(marks.Update(lat, lon)) << lat << " " << lon;
    EXPECT_LT(marks.Sky().sunAltitude, 0);
    EXPECT_LT(marks.Sky().moonAltitude, 0);
    ASSERT_TRUE(marks.Update(0.0, 0.0)) << "computed again";
    EXPECT_EQ(marks.Sky().sunAltitude, first.sunAltitude);
    EXPECT_EQ(marks.Sky().moonAltitude, first.moonAltitude);
    EXPECT_EQ(marks.Sky().sunAzimuth, first.sunAzimuth);
  }
}

class RoadViewPageTest : public NavScreenTest {
 protected:
  RoadViewPageTest() { ResetNavigation(); }
  ~RoadViewPageTest() override {
    ResetNavigation();
    ResetFixPipeline();
  }
  static void ResetNavigation() {
    InstallNavigationTargetReceivers();
    ClearGoto();
    ClearBacktrack();
    StopRouteNavigation();
    InitNavigationState(2);
    WaypointStore::Validate(2);
    WaypointMessageStore::Validate(2);
    WaypointNameIndex::Rebuild();
    RouteStore::DeleteAll();
    for (int r = 0; r < kRouteCount; ++r) RouteStore::ResetUnderConstruction(r);
    track_log::Clear();
    ResetNavSolution();
    ResetFixPipeline();
    WriteSetting(setting::RoadViewScale, int32_t{2});
  }
  RoadViewPage* Open() {
    WriteSetting(setting::NavPageIndex, int32_t{6});
    OpenCurrentNavigationPage();
    RunLoop();
    desktop_->DrawInvalid();
    return TopAs<RoadViewPage>();
  }
  void Redraw() {
    Tick();
    desktop_->DrawInvalid();
  }
  static int AddWaypoint(const char* name, double latDeg, double lonDeg) {
    WaypointRecord w{};
    std::memcpy(w.name, name, std::min<size_t>(8, std::strlen(name)));
    w.latitude = latDeg * kDeg;
    w.longitude = lonDeg * kDeg;
    return WaypointStore::Add(w);
  }
  // The route through the points, all of the point kind given (0 stored
  // waypoints).
  static void BuildRoute(int route, const std::vector<int>& points, uint16_t kind = kRoutePointWaypoint) {
    for (size_t i = 0; i + 1 < points.size(); ++i)
      ASSERT_EQ(RouteStore::AppendLegBetween(route, {kind, int16_t(points[i])}, {kind, int16_t(points[i + 1])}), 1);
    ASSERT_EQ(RouteStore::Commit(route), 1);
  }
  // A solution toward the destination, straight ahead unless turned.
  static void Guide(float turnDeg, bool left = false, float distance = 1000.0f) {
    NavSolution s{};
    s.turn = float(turnDeg * kDeg);
    s.turnLeft = left ? 1 : 0;
    s.distance = distance;
    SetNavSolution(s);
  }
  void StartGotoAhead(float turnDeg = 0.0f, bool left = false) {
    StandAt(kLat, kLon, 0.0);
    const int w = AddWaypoint("AHEAD", kLat + 0.01, kLon);
    ASSERT_GE(w, 0);
    ASSERT_EQ(StartGoto(w), 1);
    Guide(turnDeg, left);
  }
  gui::GuiColor At(int x, int y) const { return display_.GetPixel(x, y); }
  bool Shows(const GuiRect& area, const char* text, const gui::GuiFont* font) const {
    return testing::ShowsTextIn(display_.Surface(), area, text, font);
  }
  // The glyph drawn centred on (cx, cy) in the font.
  bool ShowsGlyphAt(int cx, int cy, char glyph, const gui::GuiFont* font) const {
    const char text[2] = {glyph, '\0'};
    const int w = display_.TextWidth(text, font), h = display_.TextHeight(font);
    return Shows(GuiRect(cx - w / 2, cy - h / 2, cx - w / 2 + w - 1, cy - h / 2 + h - 1), text, font);
  }
  static std::vector<std::array<RoadOffset, 4>> Quads(const RoadViewWindow* view) {
    std::vector<std::array<RoadOffset, 4>> quads;
    for (int i = 0; i < view->QuadCount(); ++i) quads.push_back(view->QuadAt(i).c);
    return quads;
  }
};

TEST_F(RoadViewPageTest, LayoutOfTheFieldsTheWindowAndTheCaption) {
  RoadViewPage* page = Open();
  ASSERT_NE(page, nullptr);
  const GuiRect boxes[4] = {GuiRect(2, 34, 117, 86), GuiRect(2, 88, 117, 140), GuiRect(121, 34, 237, 86),
                            GuiRect(121, 88, 237, 140)};
  const char* labels[4] = {"Bearing", "Heading", "Distance", "Speed"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(page->FieldBox(i), nullptr);
    EXPECT_EQ(page->FieldBox(i)->Rect(), boxes[i]) << i;
    EXPECT_STREQ(page->FieldBox(i)->HeaderPrompt()->Text(), labels[i]) << i;
  }
  ASSERT_NE(page->View(), nullptr);
  EXPECT_EQ(page->View()->Rect(), GuiRect(1, 142, 238, 318));
  EXPECT_EQ(page->View()->ClientRect(), GuiRect(kLeft, kTop, kRight, kBottom));
  EXPECT_EQ(page->View()->EyeX(), 119);
  EXPECT_EQ(page->View()->EyeY(), 316);
  EXPECT_FALSE(page->View()->AcceptsFocus());
  EXPECT_STREQ(page->CaptionText(), "To:");
  EXPECT_EQ(At(kLeft + 5, 300), gui::kColorGreen) << "the ground strip";
  EXPECT_TRUE(Shows(GuiRect(180, 290, kRight, kBottom), "1.0", MarkerLabelFont())) << "the range label";
}

TEST_F(RoadViewPageTest, WithoutNavigationAStraightRoadNorthAgainstAnIndependentProjection) {
  RoadViewPage* page = Open();
  const RoadViewWindow* view = page->View();
  EXPECT_EQ(view->CachedSource(), -1);
  ASSERT_EQ(view->QuadCount(), 1);
  // Plan: the road from 1000 m behind the eye to 5437 m ahead, 688 m wide,
  // at 6 m a pixel; a point d pixels ahead of the eye is scaled by
  // 80 / (80 + d) toward it, a point behind it is not.
  auto project = [](double xm, double ym, double& sx, double& sy) {
    const double x = xm / 6.0, y = ym / 6.0;
    const double f = y < 0 ? 80.0 / (80.0 - y) : 1.0;
    sx = 119 + x * f;
    sy = 316 + y * f;
  };
  double nearLeftX, nearY, farLeftX, farY, nearRightX, farRightX, dummy;
  project(-344, 1000, nearLeftX, nearY);
  project(-344, -5437, farLeftX, farY);
  project(344, 1000, nearRightX, dummy);
  project(344, -5437, farRightX, dummy);
  EXPECT_NEAR(farY, 242.5, 1.0) << "the far end meets the ground strip's top";
  for (int y = 252; y <= 312; y += 10) {
    const double t = (nearY - y) / (nearY - farY);
    const double left = nearLeftX + t * (farLeftX - nearLeftX);
    const double right = nearRightX + t * (farRightX - nearRightX);
    EXPECT_EQ(At(int(std::floor(left)) - 2, y), gui::kColorGreen) << y;
    EXPECT_EQ(At(int(std::ceil(left)) + 2, y), gui::kColorYellow) << y;
    EXPECT_EQ(At(int(std::floor(right)) - 2, y), gui::kColorYellow) << y;
    EXPECT_EQ(At(int(std::ceil(right)) + 2, y), gui::kColorGreen) << y;
  }
  // The dashed green centre line.
  int green = 0;
  for (int y = 250; y < 316; ++y) green += At(118, y) == gui::kColorGreen || At(119, y) == gui::kColorGreen;
  EXPECT_GT(green, 15);
  EXPECT_LT(green, 60);
}

TEST_F(RoadViewPageTest, HeadingNorthTheTapeAndTheStraightAheadPoint) {
  StartGotoAhead();
  Open();
  EXPECT_EQ(At(120, kTop + 10), gui::kColorBlack) << "the N tick";
  EXPECT_TRUE(ShowsGlyphAt(120, kTop + 24, 'N', DefaultTextFont()));
  const gui::GuiFont* large = LargeLabelFont();
  const int w = display_.TextWidth(" 10", large), h = display_.TextHeight(large);
  EXPECT_TRUE(Shows(GuiRect(180 - w / 2, kTop + 24 - h / 2, 180 - w / 2 + w - 1, kTop + 24 - h / 2 + h - 1), " 10", large));
  const int w350 = display_.TextWidth("350", large);
  EXPECT_TRUE(Shows(GuiRect(60 - w350 / 2, kTop + 24 - h / 2, 60 - w350 / 2 + w350 - 1, kTop + 24 - h / 2 + h - 1), "350", large));
  EXPECT_EQ(At(150, kTop + 2), gui::kColorBlack) << "the short tick at 5 degrees";
  EXPECT_NE(At(150, kTop + 8), gui::kColorBlack);
  EXPECT_TRUE(ShowsGlyphAt(119, kSkyRow, kNavSymbolTarget, NavSymbolFont())) << "the destination straight ahead";
}

// Whatever the course, a tape label shows only whole: one that would cross
// an end of the window waits until it has slid in.
TEST_F(RoadViewPageTest, TapeLabelsAtTheWindowsEndsShowWholeOrNotAtAll) {
  gui::TextFitRecorder fit;
  gui::SetTextFitSink(&fit);
  StandAt(kLat, kLon, 0.0);
  Open();
  for (int course = 0; course < 360; course += 2) {
    StandAt(kLat, kLon, course);
    Tick();
    desktop_->DrawInvalid();
  }
  for (const gui::CutText& cut : fit.cuts) {
    ADD_FAILURE() << cut.text << " in " << cut.box.left << " " << cut.box.top << " " << cut.box.right << " "
                  << cut.box.bottom << " at " << cut.ink.left << " " << cut.ink.top << " " << cut.ink.right << " "
                  << cut.ink.bottom;
  }
  gui::SetTextFitSink(nullptr);
}

// The destination's marker follows the turn along the sky line, which is
// wider than the window: it shows whole or not at all.
TEST_F(RoadViewPageTest, TheDestinationMarkerShowsWholeOrNotAtAll) {
  StartGotoAhead();
  gui::TextFitRecorder fit;
  gui::SetTextFitSink(&fit);
  Open();
  for (int turn = 0; turn <= 180; turn += 3) {
    for (const bool left : {false, true}) {
      Guide(float(turn), left);
      Redraw();
    }
  }
  for (const gui::CutText& cut : fit.cuts) {
    ADD_FAILURE() << "glyph " << int(cut.text[0]) << " at " << cut.ink.left << "," << cut.ink.top << ".."
                  << cut.ink.right << "," << cut.ink.bottom << " past " << cut.box.left << "," << cut.box.top << ".."
                  << cut.box.right << "," << cut.box.bottom;
  }
  gui::SetTextFitSink(nullptr);
  Guide(0.0f);
  Redraw();
  EXPECT_TRUE(ShowsGlyphAt(119, kSkyRow, kNavSymbolTarget, NavSymbolFont())) << "straight ahead: drawn";
}

// With magnetic bearings the tape reads the course less the declination:
// heading 10 degrees magnetic puts its north 60 pixels left of the middle.
// The destination's marker on the road, from close by to far beyond the
// horizon, at every range: whole inside the road's area or not drawn, never
// cut by its top (a far target stands near the horizon).
TEST_F(RoadViewPageTest, TheTargetOnTheRoadShowsWholeOrNotAtAllAtEveryDistance) {
  StartGotoAhead();
  gui::TextFitRecorder recorder;
  gui::SetTextFitSink(&recorder);
  Open();
  for (int scale = 0; scale < 5; ++scale) {
    WriteSetting(setting::RoadViewScale, int32_t(scale));
    for (float distance = 10.0f; distance < 2.0e7f; distance *= 1.15f) {
      Guide(0.0f, false, distance);
      desktop_->InvalidateAll();
      Redraw();
    }
  }
  gui::SetTextFitSink(nullptr);
  EXPECT_NE(std::find(recorder.screens.begin(), recorder.screens.end(), "RoadViewPage"), recorder.screens.end())
      << "the check saw the page draw";
  for (const gui::CutText& cut : recorder.cuts)
    ADD_FAILURE() << cut.screen << " cuts a text at (" << cut.ink.left << "," << cut.ink.top << ")-(" << cut.ink.right
                  << "," << cut.ink.bottom << ") against its box (" << cut.box.left << "," << cut.box.top << ")-("
                  << cut.box.right << "," << cut.box.bottom << ")";
}

TEST_F(RoadViewPageTest, MagneticNorthReferenceTurnsTheTapeByTheDeclination) {
  StandAt(64.1, -21.9);  // Iceland: a large westerly declination
  const double declination = MagneticVariation(float(64.1 * kDeg), float(-21.9 * kDeg)) / kDeg;
  ASSERT_LT(declination, -5.0);
  StandAt(64.1, -21.9, std::fmod(declination + 10.0 + 360.0, 360.0));
  WriteSetting(setting::NorthReference, int32_t{1});
  Open();
  auto northAt = [this](int x) {
    for (int dx : {0, -1, 1})
      if (ShowsGlyphAt(x + dx, kTop + 24, 'N', DefaultTextFont())) return true;
    return false;
  };
  EXPECT_TRUE(northAt(60)) << declination;
  WriteSetting(setting::NorthReference, int32_t{0});
  Redraw();
  EXPECT_FALSE(northAt(60)) << "true bearings: the course itself";
  const int trueNorth = 120 - int(std::lround(6 * (declination + 10.0)));
  if (trueNorth > 10 && trueNorth < 230) {
    EXPECT_TRUE(northAt(trueNorth));
  }
}

TEST_F(RoadViewPageTest, TurnMarksFromMoreThanTwoDegrees) {
  const gui::GuiFont* symbols = NavSymbolFont();
  StartGotoAhead(2.1f);
  Open();
  EXPECT_TRUE(ShowsGlyphAt(kLeft + 23, kSkyRow, kNavSymbolTurnRight, symbols)) << "2.1 degrees right: the left edge";
  EXPECT_FALSE(ShowsGlyphAt(kRight - 23, kSkyRow, kNavSymbolTurnLeft, symbols));
  EXPECT_TRUE(ShowsGlyphAt(119 + 12, kSkyRow, kNavSymbolTarget, symbols)) << "the destination 2 degrees right";

  Guide(2.0f);
  Redraw();
  EXPECT_FALSE(ShowsGlyphAt(kLeft + 23, kSkyRow, kNavSymbolTurnRight, symbols)) << "exactly 2 degrees: none";

  Guide(30.0f, true);
  Redraw();
  EXPECT_TRUE(ShowsGlyphAt(kRight - 23, kSkyRow, kNavSymbolTurnLeft, symbols)) << "left: the right edge";
  EXPECT_FALSE(ShowsGlyphAt(kLeft + 23, kSkyRow, kNavSymbolTurnRight, symbols));
}

TEST_F(RoadViewPageTest, KeysTwoAndThreeCycleTheFiveRanges) {
  Open();
  const char* labels[5] = {"0.25", "0.50", "1.0", "2.0", "4.0"};
  const GuiRect corner(170, 290, kRight, kBottom);
  for (int step = 1; step <= 5; ++step) {
    Key(gui::kKeyZoomOut);
    Redraw();
    const int expected = (2 + step) % 5;
    EXPECT_EQ(ReadSetting(setting::RoadViewScale), expected);
    EXPECT_TRUE(Shows(corner, labels[expected], MarkerLabelFont())) << labels[expected];
  }
  for (int step = 1; step <= 5; ++step) {
    Key(gui::kKeyZoomIn);
    EXPECT_EQ(ReadSetting(setting::RoadViewScale), (2 + 5 - step) % 5);
  }
  WriteSetting(setting::RoadViewScale, int32_t{9});
  Redraw();
  EXPECT_TRUE(Shows(corner, "1.0", MarkerLabelFont())) << "a stored range outside 0..4 draws as 1.0";
  Key(gui::kKeyZoomIn);
  EXPECT_EQ(ReadSetting(setting::RoadViewScale), 2);
}

TEST_F(RoadViewPageTest, RouteGeometryIsKeptUntilTheRouteChanges) {
  StandAt(kLat, kLon, 0.0);
  const int a = AddWaypoint("A", kLat, kLon), b = AddWaypoint("B", kLat + 0.01, kLon),
            c = AddWaypoint("C", kLat + 0.01, kLon + 0.01), d = AddWaypoint("D", kLat + 0.02, kLon + 0.01);
  const int e = AddWaypoint("E", kLat, kLon + 0.02), f = AddWaypoint("F", kLat - 0.01, kLon + 0.02);
  BuildRoute(0, {a, b, c, d});
  BuildRoute(1, {a, e, f, d});
  ActivateRoute(0);
  RoadViewPage* page = Open();
  const RoadViewWindow* view = page->View();
  EXPECT_EQ(view->CachedSource(), 0);
  EXPECT_EQ(view->CachedLegs(), 3);
  ASSERT_EQ(view->QuadCount(), 3);
  // The first leg runs north from the anchor A, 688 m wide.
  const auto first = Quads(view);
  EXPECT_EQ(first[0][0].x, -344);
  EXPECT_EQ(first[0][2].x, 344);
  EXPECT_NEAR(first[0][1].y, -1112, 2);
  EXPECT_EQ(first[1][0].x - first[0][1].x, first[1][0].x + 344) << "the next leg starts where the last ended";

  // Advancing the active leg keeps the geometry and its anchor.
  ASSERT_EQ(RouteStore::SetActiveLeg(0, 1), 1);
  Redraw();
  EXPECT_EQ(Quads(view), first);
  EXPECT_EQ(view->Anchor().latitude, kLat * kDeg);

  // Another route with as many legs is drawn anew.
  ActivateRoute(1);
  Redraw();
  EXPECT_EQ(view->CachedSource(), 1);
  EXPECT_NE(Quads(view), first);
  const auto second = Quads(view);

  // The same route with a point moved: its legs are rebuilt in place, and
  // so is the road.
  WaypointRecord moved{};
  ASSERT_EQ(WaypointStore::Get(moved, e), 1);
  moved.latitude += 0.005 * kDeg;
  WaypointStore::Put(moved, e);
  FollowMovedWaypoint(e);
  Redraw();
  EXPECT_EQ(view->CachedSource(), 1);
  EXPECT_EQ(view->CachedLegs(), 3);
  EXPECT_NE(Quads(view), second) << "a route changed in place is drawn as it is now";
}

// The route editor stores the map objects it is given as waypoints made
// for the route, whose point kind is their map group: the road runs through
// them as through stored waypoints.
TEST_F(RoadViewPageTest, ARouteThroughPointsMadeFromMapObjectsIsDrawnAsAnyOther) {
  StandAt(kLat, kLon, 0.0);
  const int a = AddWaypoint("A", kLat, kLon), b = AddWaypoint("B", kLat + 0.01, kLon),
            c = AddWaypoint("C", kLat + 0.01, kLon + 0.01);
  BuildRoute(0, {a, b, c});
  BuildRoute(1, {a, b, c}, 41);
  ActivateRoute(0);
  RoadViewPage* page = Open();
  const RoadViewWindow* view = page->View();
  ASSERT_EQ(view->QuadCount(), 2);
  const auto stored = Quads(view);
  ActivateRoute(1);
  Redraw();
  EXPECT_EQ(view->CachedSource(), 1);
  EXPECT_EQ(view->CachedLegs(), 2);
  EXPECT_EQ(Quads(view), stored);
}

TEST_F(RoadViewPageTest, BacktrackRebuildsOnlyNearTheEndOfTheBuiltLegs) {
  // 41 points 30 m apart going north, oldest first: 40 legs back south.
  for (int i = 0; i <= 40; ++i) {
    PositionFix p{};
    p.latitude = (kLat + i * 30.0 / kMetresPerDegree) * kDeg;
    p.longitude = kLon * kDeg;
    p.valid = 1;
    track_log::Append(p, float(i * 30));
  }
  StandAt(kLat + 40 * 30.0 / kMetresPerDegree, kLon, 180.0);
  ASSERT_EQ(StartBacktrack(1), 1);
  RoadViewPage* page = Open();
  const RoadViewWindow* view = page->View();
  EXPECT_EQ(view->CachedSource(), -3);
  EXPECT_EQ(view->CachedStart(), 0);
  EXPECT_EQ(view->QuadCount(), 30);
  const auto built = Quads(view);
  for (int k : {5, 24}) {
    ASSERT_EQ(SetBacktrackLeg(k), 1);
    Redraw();
    EXPECT_EQ(view->CachedStart(), 0) << k;
    EXPECT_EQ(Quads(view), built) << k;
  }
  ASSERT_EQ(SetBacktrackLeg(25), 1);
  Redraw();
  EXPECT_EQ(view->CachedStart(), 25) << "within 5 legs of the end of the built quads";
  EXPECT_EQ(view->QuadCount(), 40 - 25);
  // Building the road stores no leg ends: waypoint 1005 is still the end
  // of the leg being followed.
  LegRecord leg{};
  RoutePointRef from{}, to{};
  int16_t count = 0;
  WaypointRecord end{};
  ASSERT_EQ(WaypointStore::Get(end, kBacktrackEndWaypoint), 1);
  const std::string name(end.name, 8);
  ASSERT_EQ(GetBacktrackLeg(25, leg, from, to, count), 1);
  WaypointRecord again{};
  WaypointStore::Get(again, kBacktrackEndWaypoint);
  EXPECT_EQ(std::string(again.name, 8), name);
}

TEST_F(RoadViewPageTest, AGotoTwelveThousandKilometresAwayDraws) {
  StandAt(0.0, 0.0, 90.0);
  const int far = AddWaypoint("FAR", 0.0, 108.0);  // 12,000 km east on the equator
  ASSERT_GE(far, 0);
  ASSERT_EQ(StartGoto(far), 1);
  float back = 0, distance = 0, bearing = 0;
  GreatCircle(0, 0, 0, 108.0 * kDeg, back, distance, bearing);
  EXPECT_NEAR(distance, 1.2e7f, 1e5f);
  Guide(0.0f, false, distance);
  WriteSetting(setting::RoadViewScale, int32_t{0});  // 1 m a pixel: the largest numbers
  RoadViewPage* page = Open();
  EXPECT_EQ(page->View()->CachedSource(), -2);
  // 688 pixels wide at the eye, narrowing to the horizon 80 pixels above
  // it: yellow near the middle, green beside it at the strip's top.
  EXPECT_EQ(At(119 + 10, 300), gui::kColorYellow) << "the road ahead, east";
  EXPECT_EQ(At(119, 244), gui::kColorYellow);
  EXPECT_EQ(At(kLeft + 2, 244), gui::kColorGreen);
  EXPECT_EQ(At(kRight - 2, 244), gui::kColorGreen);
  for (int scale = 1; scale < 5; ++scale) {
    WriteSetting(setting::RoadViewScale, int32_t(scale));
    Redraw();
    EXPECT_EQ(At(119 + 10, 300), gui::kColorYellow) << scale;
  }
}

TEST_F(RoadViewPageTest, CustomizeWalksTopLeftTopRightBottomLeftBottomRight) {
  RoadViewPage* page = Open();
  ExpectCustomizeWalk(page, page->Walk(), 34, {2, 1, 3, 0, 2});
}

// The sun and the moon on the sky band, where libnova puts them: drawn with
// a symbols file whose "x" and "y" have shapes.
class RoadViewSkyTest : public RoadViewPageTest {
 protected:
  RoadViewSkyTest() {
    storage::SetDeviceRoot(root_.Path());
    ResetCustomStrings();
    ResetCustomFonts();
    root_.WriteFile("DaVadero/CustomStrings", "1.44\r\nCustom\r\n");
    LoadCustomStringsFile();
    const testing::FontRange range = {5, 120, 121, 2,
                                      {{5, {"..*..", "..*..", "*****", "..*..", "..*.."}},
                                       {5, {"*...*", ".*.*.", "..*..", ".*.*.", "*...*"}}}};
    root_.WriteFile("DaVadero/CustomFonts", testing::CustomFontsFile({{"NavSymbol", {range}}}));
    LoadCustomFonts();
    WriteSetting(setting::UiLanguage, int32_t{10});
    ResetFontAssignment();
    SelectLanguageFonts(10);
  }
  ~RoadViewSkyTest() override {
    WriteSetting(setting::UiLanguage, int32_t{0});
    ResetFontAssignment();
    SelectLanguageFonts(0);
    ResetCustomFonts();
    ResetCustomStrings();
  }
  // The centre column of the glyph on the sky row near x, or -1000.
  int FoundAt(char glyph, int near) const {
    const char text[2] = {glyph, '\0'};
    const gui::GuiFont* font = NavSymbolFont();
    for (int x = near - 20; x <= near + 20; ++x) {
      if (Shows(GuiRect(x, kSkyRow - 2, x + 4, kSkyRow + 2), text, font)) return x + 2;
    }
    return -1000;
  }
  testing::TestRoot root_;
};

struct SkyReference {
  double sunAzimuth, sunAltitude, moonAzimuth, moonAltitude;
};

SkyReference LibnovaSky(double jd, double latDeg, double lonDeg) {
  ln_lnlat_posn observer{lonDeg, latDeg};
  ln_equ_posn equ;
  ln_hrz_posn sun, moon;
  ln_get_solar_equ_coords(jd, &equ);
  ln_get_hrz_from_equ(&equ, &observer, jd, &sun);
  ln_get_lunar_equ_coords(jd, &equ);
  ln_get_hrz_from_equ(&equ, &observer, jd, &moon);
  // libnova counts azimuths from the south.
  return {std::fmod(sun.az + 180.0, 360.0), sun.alt, std::fmod(moon.az + 180.0, 360.0), moon.alt};
}

// Where the band puts an azimuth while heading on the course (degrees).
int BandX(double azimuthDeg, double courseDeg) {
  double a = std::fmod((azimuthDeg - courseDeg) * kDeg + kPi, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return -961 - int(a * (-1080.0 / kPi));
}

// Sets the GPS clock to a time in June 2024 when at 47 N, 8 E both bodies
// stand well above the horizon (found with libnova); where they stand then.
SkyReference SetTimeWithSunAndMoonUp() {
  constexpr double kGpsEpochJd = 2444244.5;
  ln_date date{2024, 6, 12, 0, 0, 0.0};
  double jd = ln_get_julian_day(&date);
  SkyReference sky{};
  int hour = 0;
  for (; hour < 24 * 10; ++hour) {
    sky = LibnovaSky(jd + hour / 24.0, kLat, kLon);
    if (sky.sunAltitude > 15 && sky.moonAltitude > 15) break;
  }
  EXPECT_LT(hour, 240) << "a time with both in the sky";
  jd += hour / 24.0;
  const double days = jd - kGpsEpochJd;
  const int16_t week = int16_t(std::floor(days / 7.0));
  SetGpsClock(std::round((days - week * 7.0) * 86400.0), week);
  return sky;
}

TEST_F(RoadViewSkyTest, SunAndMoonWhereLibnovaPutsThem) {
  ASSERT_NE(CustomNavSymbolFont(), nullptr);
  ASSERT_EQ(NavSymbolFont(), CustomNavSymbolFont());
  const SkyReference sky = SetTimeWithSunAndMoonUp();

  const double sunCourse = std::round(sky.sunAzimuth);
  StandAt(kLat, kLon, sunCourse);
  Open();
  const int sun = FoundAt(kNavSymbolSun, BandX(sky.sunAzimuth, sunCourse));
  EXPECT_NEAR(sun, BandX(sky.sunAzimuth, sunCourse), 7) << "within about a degree";

  const double moonCourse = std::round(sky.moonAzimuth);
  StandAt(kLat, kLon, moonCourse);
  Redraw();
  const int moon = FoundAt(kNavSymbolMoon, BandX(sky.moonAzimuth, moonCourse));
  EXPECT_NEAR(moon, BandX(sky.moonAzimuth, moonCourse), 7);
}

// A stored fix whose latitude is not a number or whose longitude lies
// far outside the earth's (as MEMORY.DAT may hold it under a sound check
// word) gives neither sun nor moon on the band, at a time when both are up;
// a real position then shows them again.
TEST_F(RoadViewSkyTest, AStoredFixOutOfRangeShowsNoSunAndNoMoon) {
  ASSERT_EQ(NavSymbolFont(), CustomNavSymbolFont());
  const SkyReference sky = SetTimeWithSunAndMoonUp();
  // Heading for the body, where the band shows it.
  auto shows = [this](char glyph, double azimuth) {
    VelocityRecord v{};
    v.speed = v.speedCopy = 5.0f;
    v.course = v.courseCopy = float(std::round(azimuth) * kDeg);
    StoreVelocity(v);
    Redraw();
    return FoundAt(glyph, BandX(azimuth, std::round(azimuth))) != -1000;
  };
  StandAt(kLat, kLon, 0.0);
  Open();
  ASSERT_TRUE(shows(kNavSymbolSun, sky.sunAzimuth));
  ASSERT_TRUE(shows(kNavSymbolMoon, sky.moonAzimuth));
  const struct {
    const char* what;
    double latitude, longitude;
  } cases[] = {{"latitude not a number", std::numeric_limits<double>::quiet_NaN(), kLon * kDeg},
               {"longitude -2.4e307 rad", kLat * kDeg, -2.4e307}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PositionFix fix{};
    fix.latitude = c.latitude;
    fix.longitude = c.longitude;
    fix.fixMode = 3;
    SetCurrentFix(fix, FixHeader{}, false);
    InitStatusFlags();  // as at start-up, from what is stored
    EXPECT_FALSE(shows(kNavSymbolSun, sky.sunAzimuth));
    EXPECT_FALSE(shows(kNavSymbolMoon, sky.moonAzimuth));

    StandAt(kLat, kLon, -1);
    EXPECT_TRUE(shows(kNavSymbolSun, sky.sunAzimuth)) << "a real position shows them again";
    EXPECT_TRUE(shows(kNavSymbolMoon, sky.moonAzimuth));
  }
}

}  // namespace road_view_page_test
}  // namespace
}  // namespace ostrel
