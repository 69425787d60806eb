// The region table, the region and area lists, the position handed to the
// position entry, the cancel message to the owner, and the cross-hair on
// the world picture with its Mercator projection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "platform/gui/core/gui_window.h"
#include "tests/support/maths_constants.h"
#include "tests/ui/ui_test_kit.h"
#include "ui/region/region_screen.h"
#include "ui/region/startup_region_table.h"

namespace ostrel {
namespace {

using testing::kPi;
using testing::Radians;
using testing::ScreenTest;

// The defaults 99 and 999 lie outside any real latitude or longitude, so an opener that was never
// called cannot pass for one called with 0, 0. The state is at file level because RecordOpen is a
// plain function with no object to write to.
struct Opened {
  int latitude = 99;
  int longitude = 999;
  bool manual = false;
  gui::GuiWidget* owner = nullptr;
  int count = 0;
} opened;

// The old count is read before the assignment replaces the whole record, so calls add up while the
// other values are those of the latest call.
void RecordOpen(int latitude, int longitude, bool manual, gui::GuiWidget* owner) {
  opened = {latitude, longitude, manual, owner, opened.count + 1};
}

// Notes the parameter of each position-done message and still passes the message on, so the window
// otherwise behaves as usual.
class Owner : public gui::GuiWindow {
 public:
  Owner() : gui::GuiWindow(gui::GuiRect(0, 0, 239, 319)) {}
  int Message(const gui::GuiMessage& message) override {
    if (message.type == kMsgPositionDone) parameters.push_back(message.parameter);
    return gui::GuiWindow::Message(message);
  }
  std::vector<int> parameters;
};

TEST(RegionTable, RecordsAreBlankPaddedAndRegionsCoverEveryAreaOnce) {
  for (int i = 0; i < kRegionRecordCount; ++i) {
    const RegionRecord* r = GetRegionRecord(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name[11], '\0') << i;
    EXPECT_EQ(std::strlen(r->name), 11u) << i << " " << r->name;
    EXPECT_LE(std::abs(r->latitude), 90) << r->name;
    EXPECT_LE(std::abs(r->longitude), 180) << r->name;
  }
  EXPECT_EQ(GetRegionRecord(kRegionRecordCount), nullptr);
  EXPECT_EQ(GetRegionRecord(-1), nullptr);
  const int counts[kRegionCount] = {51, 40, 53, 20, 27, 7, 48, 33, 9};
  // Records 0 to 9 come before the areas. Region 1 takes 10 to 60, region 2 starts at 61, and the
  // counts add up to 288, so the table must end at 298 with no gap or overlap.
  int next = 10;
  for (int region = 1; region <= kRegionCount; ++region) {
    EXPECT_EQ(GetRegionAreas(region).first, next);
    EXPECT_EQ(GetRegionAreas(region).count, counts[region - 1]);
    next += counts[region - 1];
  }
  EXPECT_EQ(next, kRegionRecordCount);
  // Region numbers run from 1 to 9; a number outside them gives an empty range.
  EXPECT_EQ(GetRegionAreas(0).count, 0);
  EXPECT_EQ(GetRegionAreas(10).count, 0);
  EXPECT_EQ(std::string(GetRegionRecord(10)->name), "Alabama    ");
  EXPECT_EQ(GetRegionRecord(60)->latitude, 43);
  EXPECT_EQ(GetRegionRecord(60)->longitude, -108);
  EXPECT_EQ(std::string(GetRegionRecord(297)->name), "St. Helena ");
}

// Mercator y of a latitude on the picture, computed here in double precision.
double ReferenceY(int top, double latitude) {
  // The logarithm is 0 at the equator, which lies 48 rows below the top, and grows northwards. At
  // 60 degrees it is ln(3.732) = 1.317, so y is about 48 - 39.6 = 8.4 rows below the top.
  const double phi = Radians(latitude);
  return top + 48 - 2.0062893 * 15.0 * std::log(std::tan(kPi / 4 + phi / 2));
}

TEST(WorldBitmapPoint, FollowsMercatorAndStaysInsideThePicture) {
  for (int lat : {-60, -30, 0, 15, 45, 60}) {
    const gui::GuiPoint p = WorldBitmapPoint(40, 20, lat, 0);
    EXPECT_NEAR(p.y, ReferenceY(20, lat), 1.0) << lat;
    EXPECT_EQ(p.x, 40 + 78);
  }
  EXPECT_EQ(WorldBitmapPoint(40, 20, 0, 90).x, 40 + 78 + 39);
  // Mercator y runs to infinity at the poles, so these latitudes have to be held to the first or
  // last row of the picture.
  for (int lat : {-90, -85, 85, 90}) {
    const gui::GuiPoint p = WorldBitmapPoint(40, 20, lat, 180);
    EXPECT_GE(p.y, 20);
    EXPECT_LE(p.y, 20 + kWorldBitmapHeight - 1);
    EXPECT_EQ(p.x, 40 + kWorldBitmapWidth - 1);
  }
  EXPECT_EQ(WorldBitmapPoint(40, 20, 90, -180).x, 40);
}

class RegionScreenTest : public ScreenTest {
 protected:
  // The record is shared by the whole file, so a count from an earlier test would carry over
  // without this reset.
  RegionScreenTest() {
    opened = Opened{};
    SetPositionEntryOpener(&RecordOpen);
  }
  ~RegionScreenTest() override { SetPositionEntryOpener(nullptr); }
  // The loop runs until the queue is empty, so the screen is up and drawn before a test sends keys
  // or reads pixels.
  RegionScreen* Open(gui::GuiWidget* owner) {
    auto* screen = new RegionScreen(owner);
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  void Key(int key) {
    PushKey(key);
    RunLoop();
  }
  void Down(int n) {
    for (int i = 0; i < n; ++i) Key(gui::kKeyDown);
  }
};

TEST_F(RegionScreenTest, AtlanticShowsNineAreasAndTheLastOpensItsPosition) {
  Owner* owner = new Owner;
  desktop_->Add(owner, false);
  RegionScreen* screen = Open(owner);
  ASSERT_EQ(screen->List()->RowCount(), 10);
  // Nine steps lead from the first of ten rows, the coordinate entry, to the last region. Row ids
  // are one more than record indexes: id 10 is record 9, and id 298 below is record 297.
  Down(9);
  EXPECT_EQ(screen->CurrentId(), 10);
  Key(gui::kKeyEnter);
  ASSERT_EQ(screen->List()->RowCount(), 9);
  EXPECT_EQ(screen->List()->Rows().back()->Id(), 298);
  Down(8);
  Key(gui::kKeyEnter);
  EXPECT_EQ(opened.count, 1);
  EXPECT_EQ(opened.latitude, GetRegionRecord(297)->latitude);
  EXPECT_EQ(opened.longitude, GetRegionRecord(297)->longitude);
  EXPECT_FALSE(opened.manual);
  EXPECT_EQ(opened.owner, owner);
  EXPECT_EQ(TopAs<Owner>(), owner) << "the region screen is gone";
}

TEST_F(RegionScreenTest, EnterCoordOpensManualEntryAtZero) {
  Open(nullptr);
  // The coordinate entry is the first row and is selected on opening, so ENTER alone picks it.
  Key(gui::kKeyEnter);
  EXPECT_EQ(opened.count, 1);
  EXPECT_EQ(opened.latitude, 0);
  EXPECT_EQ(opened.longitude, 0);
  EXPECT_TRUE(opened.manual);
  EXPECT_EQ(opened.owner, nullptr);
}

TEST_F(RegionScreenTest, CancelKeysTellTheOwnerNothingWasSet) {
  for (int key : {gui::kKeyEsc, gui::kKeyPage, gui::kKeyMenu, gui::kKeyLog, gui::kKeyMark}) {
    Owner* owner = new Owner;
    desktop_->Add(owner, false);
    Open(owner);
    Key(key);
    // Exactly one message with parameter 0 is expected; a second one would make the list longer
    // and fail.
    EXPECT_EQ(owner->parameters, std::vector<int>{0}) << key;
    EXPECT_EQ(desktop_->TopWindow(), owner) << key;
    // The owner goes within its own pass, so the next key starts without a window left from this
    // one.
    owner->Destroy();
    RunLoop();
  }
}

TEST_F(RegionScreenTest, MovingTheSelectionErasesTheOldCrossHair) {
  RegionScreen* screen = Open(nullptr);
  const gui::GuiRect world = screen->WorldRect();
  // Copies the world picture row by row, both edges included; the surface has 240 pixels to a row.
  auto pixels = [&] {
    std::vector<uint32_t> v;
    for (int y = world.top; y <= world.bottom; ++y)
      for (int x = world.left; x <= world.right; ++x) v.push_back(display_.Surface()[y * 240 + x]);
    return v;
  };
  const std::vector<uint32_t> atZero = pixels();
  const gui::GuiPoint centre = WorldBitmapPoint(world.left, world.top, 0, 0);
  const gui::GuiPoint usa = WorldBitmapPoint(world.left, world.top, 40, -100);
  // Samples two rows below the top, clear of the horizontal lines: latitude 0 lies 48 rows down
  // and latitude 40 about 25. Only a vertical line can change these pixels.
  const auto at = [&](int x) { return display_.Surface()[(world.top + 2) * 240 + x]; };
  const uint32_t centreLine = at(centre.x);
  const uint32_t usaColumn = at(usa.x);
  Down(1);
  // The cross-hair is drawn by exclusive or, so drawing it again in the same place restores the
  // picture. The old column flips back while the new one flips once.
  EXPECT_EQ(at(centre.x), centreLine ^ 0x606060) << "the old vertical line is gone";
  EXPECT_EQ(at(usa.x), usaColumn ^ 0x606060) << "the new vertical line is drawn";
  EXPECT_EQ(screen->CurrentId(), 2);
  Key(gui::kKeyUp);
  // Comparing the whole picture also covers the horizontal line and any stray pixels left by the
  // two moves.
  EXPECT_EQ(pixels(), atZero);
}

}  // namespace
}  // namespace ostrel
