// The speedometer page through the real kit, judged by the pixels: the
// needle along directions worked out here with the library's sine, the
// automatic range as a sequence over periodic ticks (up at once, down by
// 1/64 a tick), a speed past the scale held at its end, the range labels and
// the unit, the rim, band and hub against arcs rasterised here by the
// midpoint circle method, the odometer text in its box, and the customize
// walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "frame/base/atomic_section.h"
#include "frame/settings/settings_store.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/format/unit_format_tables.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/customize_popup.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/nav/pages/speedometer_page.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/maths_constants.h"
#include "tests/support/shown_text.h"
#include "screens/nav/pages/data_field_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {
namespace speedometer_page_test {

using gui::GuiRect;
using testing::NavScreenTest;
using testing::kDeg;
using testing::kPi;

// The dial's client area (5, 146)-(234, 256): centre (119, 250), rim 104.
constexpr int kCx = 119, kCy = 250, kRim = 104;
constexpr int32_t kKph = 2;
// The arc drawing's own rounded radians per degree (not kDeg): the cut
// points it sets follow that rounding to the pixel.
constexpr double kArcDegreeFactor = 0.017453;

using Pixel = std::pair<int, int>;  // screen x, y

// The pixels of an arc band: rings from the innermost radius outwards, each
// traced by the midpoint method, one pixel per octant and step, cut at the
// two angles by the innermost ring's truncated offsets compared along each
// octant's minor axis.
std::set<Pixel> ArcPixels(int cx, int cy, int radius, float start, float end, int thickness) {
  if (start >= 0 && end < 0) std::swap(start, end);
  auto wrap = [](float a) {
    while (a < 0) a += 360;
    while (a >= 360) a -= 360;
    return a;
  };
  start = wrap(start);
  end = wrap(end);
  const int inner = radius - (thickness - thickness % 2) / 2 < 1 ? 1 : radius;
  const int first = int(start * 0.022222223f) % 8, last = int(end * 0.022222223f) % 8;
  // 0 nothing, 1 from start, 2 whole, 3 up to end, 4 between, 5 outside between.
  int code[8] = {};
  if (first == last) {
    for (int& c : code) c = end < start ? 2 : 0;
    code[first] = end < start ? 5 : 4;
  } else {
    code[first] = 1;
    code[last] = 3;
    for (int o = (first + 1) % 8; o != last; o = (o + 1) % 8) code[o] = 2;
  }
  const int sx = int(inner * std::cos(start * kArcDegreeFactor)), sy = int(inner * std::sin(start * kArcDegreeFactor));
  const int ex = int(inner * std::cos(end * kArcDegreeFactor)), ey = int(inner * std::sin(end * kArcDegreeFactor));
  std::set<Pixel> out;
  for (int r = inner; r < inner + thickness; ++r) {
    int x = 0, y = r, d = 1 - r;
    while (x <= y) {
      const int px[8] = {y, x, -x, -y, -y, -x, x, y};
      const int py[8] = {x, y, y, x, -x, -y, -y, -x};
      for (int o = 0; o < 8; ++o) {
        // Next to the horizontal axis the vertical offset tells the angle,
        // next to the vertical axis the horizontal one; the sign says
        // whether it grows with the angle there.
        const double mid = (45.0 * o + 22.5) * kDeg;
        const bool vertical = o == 0 || o == 3 || o == 4 || o == 7;
        const double grows = vertical ? std::cos(mid) : -std::sin(mid);
        auto along = [&](int vx, int vy) { return (vertical ? py[o] - vy : px[o] - vx) * (grows > 0 ? 1 : -1); };
        const bool fromStart = along(sx, sy) >= 0, toEnd = along(ex, ey) <= 0;
        const bool in = code[o] == 2 || (code[o] == 1 && fromStart) || (code[o] == 3 && toEnd) ||
                        (code[o] == 4 && fromStart && toEnd) || (code[o] == 5 && (fromStart || toEnd));
        if (in) out.insert({cx + px[o], cy - py[o]});
      }
      ++x;
      if (d < 0) {
        d += 2 * x + 1;
      } else {
        --y;
        d += 2 * (x - y) + 1;
      }
    }
  }
  return out;
}

// A speed (m/s) that the page turns into exactly `scaled` km/h x 180.
float SpeedFor(int scaled) { return float((scaled + 0.5) / 648.0); }

class SpeedometerPageTest : public NavScreenTest {
 protected:
  SpeedometerPageTest() {
    ResetFixPipeline();
    WriteSetting(setting::SpeedUnits, kKph);
    WriteSetting(setting::DistanceUnits, int32_t{1});
  }
  ~SpeedometerPageTest() override { ResetFixPipeline(); }
  SpeedometerPage* Open() {
    WriteSetting(setting::NavPageIndex, int32_t{8});
    OpenCurrentNavigationPage();
    RunLoop();
    desktop_->DrawInvalid();
    return TopAs<SpeedometerPage>();
  }
  static void Move(float speed, float second) {
    VelocityRecord v{};
    v.speed = speed;
    v.speedCopy = second;
    StoreVelocity(v);
  }
  static void MoveAtKph(double kph) { Move(float(kph / 3.6), float(kph / 3.6)); }
  gui::GuiColor At(int x, int y) const { return display_.GetPixel(x, y); }
  // The pixel at a distance from the dial's centre along a screen angle.
  gui::GuiColor Along(double angleDeg, double distance) const {
    return At(int(std::lround(kCx + distance * std::cos(angleDeg * kDeg))),
              int(std::lround(kCy - distance * std::sin(angleDeg * kDeg))));
  }
  bool ShowsLabel(const SpeedometerPage* page, int j, const char* text) {
    const gui::GuiPoint p = page->Dial()->LabelPoint(j);
    const gui::GuiFont* font = DefaultTextFont();
    const int w = display_.TextWidth(text, font), h = display_.TextHeight(font);
    return ShowsText(GuiRect(p.x - w / 2 - 1, p.y - h / 2 - 1, p.x + w / 2 + 1, p.y + h / 2 + 1), text, font);
  }
  // The pixels of the colour within the dial's client area.
  std::set<Pixel> PixelsOf(gui::GuiColor colour) const {
    std::set<Pixel> found;
    for (int y = 146; y <= 256; ++y)
      for (int x = 5; x <= 234; ++x)
        if (At(x, y) == colour) found.insert({x, y});
    return found;
  }
};

TEST_F(SpeedometerPageTest, LayoutOfTheFieldsDialAndOdometer) {
  SpeedometerPage* page = Open();
  ASSERT_NE(page, nullptr);
  const GuiRect boxes[4] = {GuiRect(2, 34, 117, 86), GuiRect(2, 88, 117, 140), GuiRect(121, 34, 237, 86),
                            GuiRect(121, 88, 237, 140)};
  const char* labels[4] = {"Heading", "ETE", "Distance", "ETA"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(page->FieldBox(i)->Rect(), boxes[i]) << i;
    EXPECT_STREQ(page->FieldBox(i)->HeaderPrompt()->Text(), labels[i]) << i;
  }
  EXPECT_STREQ(page->CaptionText(), "To:");
  EXPECT_EQ(page->Dial()->Rect(), GuiRect(1, 142, 238, 260));
  EXPECT_EQ(page->Dial()->ClientRect(), GuiRect(5, 146, 234, 256));
  EXPECT_EQ(page->OdometerBox()->Rect(), GuiRect(4, 261, 235, 315));
  EXPECT_EQ(page->OdometerBox()->Parent(), nullptr) << "its prompts are on the page, the box is not";
  EXPECT_TRUE(ShowsText(page->OdometerBox()->HeaderPrompt()->Rect(), "Trip Odometer", GlobalTextFont()));
  const GuiRect value = page->OdometerBox()->ValuePrompt()->Rect();
  EXPECT_NE(At(value.left, value.top + 5), gui::kColorGray) << "no rule along the value: the box is not drawn";

  // Ticks every 20 degrees from the left end, outer ends on the rim, inner
  // ones at 84 (with a label on 72) and 90 in turn.
  for (int i = 0; i < SpeedometerDial::kTickCount; ++i) {
    const double a = (180 - 20 * i) * kDeg;
    const SpeedometerDial::Tick& t = page->Dial()->TickLine(i);
    const int inner = i % 2 == 0 ? 84 : 90;
    EXPECT_EQ(t.x1, kCx + std::lround(kRim * std::cos(a))) << i;
    EXPECT_EQ(t.y1, kCy - std::lround(kRim * std::sin(a))) << i;
    EXPECT_EQ(t.x2, kCx + std::lround(inner * std::cos(a))) << i;
    EXPECT_EQ(t.y2, kCy - std::lround(inner * std::sin(a))) << i;
    if (i % 2 == 0) {
      EXPECT_EQ(page->Dial()->LabelPoint(i / 2).x, kCx + std::lround(72 * std::cos(a))) << i;
      EXPECT_EQ(page->Dial()->LabelPoint(i / 2).y, kCy - std::lround(72 * std::sin(a))) << i;
    }
  }
}

TEST_F(SpeedometerPageTest, OdometerShowsTheTripInItsBoxHeldTo9999Point9) {
  const struct {
    double miles;
    const char* digits;
  } cases[] = {{12.345, "0012.35"}, {12000, "9999.90"}};
  for (auto c : cases) {
    {
      AtomicSection atomic;
      GetCurrentFixBlock().tripOdometer = c.miles * 1609.344;
    }
    SpeedometerPage* page = Open();
    const std::string text = std::string(c.digits) + glyph::kMiles;
    EXPECT_STREQ(page->OdometerText(), text.c_str());
    EXPECT_TRUE(ShowsText(page->OdometerBox()->ValuePrompt()->Rect(), text.c_str(), DataFieldValueFont())) << c.digits;
    page->Destroy();
    RunLoop();
  }
}

// Without a velocity the needle rests at the zero end over the range-0
// labels, with no band; the unit shows at the top right.
TEST_F(SpeedometerPageTest, WithoutAVelocityTheNeedleRestsAtZero) {
  const struct {
    int32_t units;
    const char* name;
  } units[] = {{0, "KT"}, {1, "MPH"}, {2, "KPH"}, {3, "MPH"}, {9, "MPH"}};
  for (auto u : units) {
    WriteSetting(setting::SpeedUnits, u.units);
    SpeedometerPage* page = Open();
    EXPECT_EQ(page->Dial()->Range(), 0);
    EXPECT_EQ(page->Dial()->RangeValue(), 0);
    EXPECT_EQ(Along(180, 60), gui::kColorRed);
    EXPECT_NE(Along(90, 60), gui::kColorRed);
    EXPECT_NE(Along(120, kRim - 2), gui::kColorRed) << "no band";
    EXPECT_TRUE(ShowsLabel(page, 4, "8"));
    const gui::GuiFont* font = ListRowFont();
    const int w = display_.TextWidth(u.name, font);
    EXPECT_TRUE(ShowsText(GuiRect(234 - w, 146, 234, 146 + display_.TextHeight(font) - 1), u.name, font)) << u.name;
    page->Destroy();
    RunLoop();
  }
}

// A sequence of periodic ticks in km/h: the range goes up at once with the
// speed and falls by 1/64 of its level a tick.
TEST_F(SpeedometerPageTest, RangeFollowsTheSpeedUpAtOnceAndDownGradually) {
  SpeedometerPage* page = Open();
  SpeedometerDial* dial = page->Dial();
  const struct {
    double kph;
    double needleDeg;  // screen angle, or -1 when not checked
    int range;
    const char* top;  // the fifth label
  } steps[] = {
      {4.5, 90, 0, "8"},  // half of 9: straight up
      {5, 80, 0, "8"},    // 10 degrees right of vertical
      {60, 60, 2, "80"},  {60, 60, 2, "80"}, {60, 60, 2, "80"},
      {30, 120, 2, "80"},  // 60 - 3 above 33: stays on range 2 for a while
  };
  for (auto s : steps) {
    MoveAtKph(s.kph);
    Tick();
    desktop_->DrawInvalid();
    EXPECT_EQ(dial->Range(), s.range) << s.kph;
    EXPECT_NEAR(dial->NeedleAngle() / kDeg, s.needleDeg, 0.2) << s.kph;
    for (double d : {30.0, 50.0, 82.0}) EXPECT_EQ(Along(s.needleDeg, d), gui::kColorRed) << s.kph << " at " << d;
    EXPECT_TRUE(ShowsLabel(page, 4, s.top)) << s.kph;
  }

  // A fast stretch (300 km/h, range 4), then standing: the level falls by
  // level / 64 each tick, the range with it.
  MoveAtKph(300);
  Tick();
  EXPECT_EQ(dial->Range(), 4);
  int32_t level = dial->RangeValue();
  EXPECT_NEAR(level, 300 * 180 + 3, 1);
  MoveAtKph(0);
  for (int tick = 0; tick < 80; ++tick) {
    Tick();
    level -= level / 64;
    ASSERT_EQ(dial->RangeValue(), level) << tick;
    const int expected = level < 8100 ? 1 : level < 16200 ? 2 : level < 32400 ? 3 : 4;
    ASSERT_EQ(dial->Range(), expected) << tick;
  }
  EXPECT_EQ(dial->Range(), 2) << "80 ticks bring 54003 below 16200";
  desktop_->DrawInvalid();
  EXPECT_TRUE(ShowsLabel(page, 4, "80"));

  // 1440 km/h or more keeps the highest range with the needle at its end.
  MoveAtKph(2000);
  Tick();
  EXPECT_EQ(dial->Range(), 6);
  EXPECT_DOUBLE_EQ(dial->NeedleAngle(), 0.0);
}

// The level falls slowly, so it can fall below the speed: needle and band
// then stay at the scale's end instead of running below the centre row.
TEST_F(SpeedometerPageTest, SpeedPastTheScaleIsHeldAtItsEnd) {
  SpeedometerPage* page = Open();
  SpeedometerDial* dial = page->Dial();
  // The reported case: level 1640, then 1621 (level 1615, range 0 of 1620).
  Move(SpeedFor(1637), SpeedFor(1637));
  Tick();
  ASSERT_EQ(dial->RangeValue(), 1640);
  Move(SpeedFor(1621), SpeedFor(1621));
  Tick();
  ASSERT_EQ(dial->RangeValue(), 1615);
  EXPECT_EQ(dial->Range(), 0);
  EXPECT_DOUBLE_EQ(dial->NeedleAngle(), 0.0);

  // The largest overshoot range 0 allows: level 1644, then 1640 (level
  // 1619), about two degrees past the end.
  Move(SpeedFor(1641), SpeedFor(1641));
  Tick();
  ASSERT_EQ(dial->RangeValue(), 1644);
  Move(SpeedFor(1640), SpeedFor(1640));
  Tick();
  desktop_->DrawInvalid();
  ASSERT_EQ(dial->RangeValue(), 1619);
  EXPECT_EQ(dial->Range(), 0);
  EXPECT_DOUBLE_EQ(dial->NeedleAngle(), 0.0);
  EXPECT_EQ(Along(0, 60), gui::kColorRed) << "the needle at the right end";
  EXPECT_EQ(Along(90, kRim - 2), gui::kColorRed) << "the band over the whole scale";
  for (int y = kCy + 2; y <= 256; ++y)
    for (int x = 5; x <= 234; ++x) ASSERT_NE(At(x, y), gui::kColorRed) << x << "," << y;
}

// The rim (grey), the band (red, three rings) and the hub (green, a half
// disc of radius 12) are the arcs rasterised here.
TEST_F(SpeedometerPageTest, RimBandAndHubAreTheArcs) {
  SpeedometerPage* page = Open();
  // Needle straight up (4.5 of 9), band from 180 down to 135 degrees.
  Move(SpeedFor(810), SpeedFor(405));
  Tick();
  desktop_->DrawInvalid();
  ASSERT_EQ(page->Dial()->Range(), 0);

  const std::set<Pixel> rim = ArcPixels(kCx, kCy, kRim, 0, 180, 1);
  const std::set<Pixel> grey = PixelsOf(gui::kColorGray);
  for (const Pixel& p : grey) EXPECT_TRUE(rim.count(p)) << "stray grey " << p.first << "," << p.second;
  int covered = 0;
  for (const Pixel& p : rim) {
    const gui::GuiColor c = At(p.first, p.second);
    EXPECT_TRUE(c == gui::kColorGray || c == gui::kColorGreen || c == gui::kColorRed) << p.first << "," << p.second;
    covered += c != gui::kColorGray;
  }
  EXPECT_LT(covered, 20) << "only the ticks' ends and the needle's tip lie over the rim";

  // The band: 180 - 405 x 180 / 1620 = 135 degrees to 180.
  std::set<Pixel> band;
  for (int r = kRim - 3; r <= kRim - 1; ++r) band.merge(ArcPixels(kCx, kCy, r, 135, 180, 1));
  for (const Pixel& p : PixelsOf(gui::kColorRed)) {
    const double d = std::hypot(p.first - kCx, kCy - p.second);
    if (d < kRim - 4.5 || p.first > kCx - 5) continue;  // the needle
    EXPECT_TRUE(band.count(p)) << "stray red " << p.first << "," << p.second;
  }
  for (const Pixel& p : band) {
    const gui::GuiColor c = At(p.first, p.second);
    EXPECT_TRUE(c == gui::kColorRed || c == gui::kColorGreen) << p.first << "," << p.second;
  }

  // The hub: rings 1 to 12 over the upper half, nothing else green near it.
  const std::set<Pixel> hub = ArcPixels(kCx, kCy, 6, 0, 180, 12);
  std::set<Pixel> green;
  for (const Pixel& p : PixelsOf(gui::kColorGreen))
    if (std::hypot(p.first - kCx, kCy - p.second) < 20) green.insert(p);
  EXPECT_EQ(green, hub);
  EXPECT_TRUE(hub.count({kCx + 12, kCy}));
  EXPECT_TRUE(hub.count({kCx, kCy - 12}));
  EXPECT_FALSE(hub.count({kCx, kCy})) << "the centre itself is no ring's";
}

TEST_F(SpeedometerPageTest, RangeStartsAgainWhenThePageIsRebuilt) {
  SpeedometerPage* page = Open();
  MoveAtKph(300);
  Tick();
  EXPECT_EQ(page->Dial()->Range(), 4);
  page->Destroy();
  RunLoop();
  ResetFixPipeline();
  page = Open();
  EXPECT_EQ(page->Dial()->RangeValue(), 0);
  EXPECT_EQ(page->Dial()->Range(), 0);
}

TEST_F(SpeedometerPageTest, DamagedSpeedsCountAsZero) {
  EXPECT_EQ(SpeedometerDial::ScaledSpeed(0.001f, std::nanf("")), 0);
  EXPECT_EQ(SpeedometerDial::ScaledSpeed(0.001f, -3.0f), 0);
  EXPECT_EQ(SpeedometerDial::ScaledSpeed(0.001f, 1e30f), 259200);
  EXPECT_EQ(SpeedometerDial::ScaledSpeed(0.001f, std::numeric_limits<float>::infinity()), 259200);
  SpeedometerPage* page = Open();
  Move(std::nanf(""), -1.0f);
  Tick();
  EXPECT_EQ(page->Dial()->Range(), 0);
  EXPECT_DOUBLE_EQ(page->Dial()->NeedleAngle(), kPi);
}

TEST_F(SpeedometerPageTest, CustomizeWalksTopLeftTopRightBottomLeftBottomRight) {
  SpeedometerPage* page = Open();
  ExpectCustomizeWalk(page, page->Walk(), 5, {2, 1, 3, 0});
}

}  // namespace speedometer_page_test
}  // namespace
}  // namespace ostrel
