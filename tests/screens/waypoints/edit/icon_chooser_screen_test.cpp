// The icon chooser: the waypoint icon set's image on the button of the icon
// it holds (an icon-set file written by the fixture writer; a damaged one
// leaves the built-in pictures), the grid, its keys and taps, and the icon
// it starts on.
#include "screens/waypoints/edit/icon_chooser_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/mapwrite/icon_set_writer.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/config/icons/waypoint_icon_set.h"
#include "navigation/stores/waypoint_icon_table.h"
#include "platform/storage/device_root.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "tests/support/test_root.h"
#include "ui/base/program_messages.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {
namespace {

// ---- the waypoint icon set ---------------------------------------------------

constexpr uint8_t kSetColour = gui::kColorMagenta;
// The tests count this colour inside a button's rectangle to tell the set's picture from a
// built-in one, so it must not occur in the built-in picture of icon 11, which the first test
// compares with.
constexpr uint8_t kSetBackground = gui::kColorCyan;

// An icon set holding an image for icon 5 only (icons 0..4 without one):
// a 12 x 12 cyan square with a magenta cross.
std::string SetWithIconFive() {
  mapwrite::IconSetWriter writer;
  // An icon's number is its place in the file, so five empty entries must go in first for the
  // cross to become icon 5.
  for (int i = 0; i < 5; ++i) writer.Add(mapwrite::IconSpec{});
  std::vector<uint8_t> pixels(12 * 12, kSetBackground);
  // Row k colours columns k and 11 - k: row 0 sets pixels 0 and 11, row 1 sets 13 and 22. With an
  // even width the diagonals share no pixel, so 24 pixels are magenta and 120 stay cyan.
  for (int k = 0; k < 12; ++k) pixels[size_t(k * 12 + k)] = pixels[size_t(k * 12 + 11 - k)] = kSetColour;
  mapwrite::IconSpec five;
  five.width = 12;
  five.height = 12;
  five.bitsPerPixel = 4;
  // A 4-bit pixel holds 0 to 15 and can never equal 255, so the whole square is opaque.
  five.transparent = 255;
  five.image = mapwrite::IconSetWriter::Pack(pixels, 4);
  writer.Add(five);
  return writer.Bytes();
}

// Gives each test its own device root and no open icon set, and closes the sets again afterwards
// so that a loaded image does not reach the next test.
class WaypointIconSetTest : public testing::WaypointScreenTest {
 protected:
  WaypointIconSetTest() : savedRoot_(storage::DeviceRoot()) {
    storage::SetDeviceRoot(root_.Path());
    CloseIconSets();
  }
  // The body runs before root_ is destroyed, so the set is closed and the old root is back before
  // the test's directory object goes.
  ~WaypointIconSetTest() override {
    CloseIconSets();
    storage::SetDeviceRoot(savedRoot_);
  }
  bool LoadSet(const std::string& bytes) {
    // The file goes into the folder under the device root, while the loader gets the bare file
    // name and finds the folder itself.
    root_.WriteFile("DaVadero/waypoint.ics", bytes);
    return LoadIconSet(kWaypointIconSet, "waypoint.ics");
  }
  int Shown(const gui::GuiRect& r, uint8_t colour) const { return CountIn(r, gui::GuiColor(colour)); }

  testing::TestRoot root_;
  std::filesystem::path savedRoot_;
};

TEST_F(WaypointIconSetTest, TheSetsImageReplacesOnlyTheIconItHolds) {
  ASSERT_TRUE(LoadSet(SetWithIconFive()));
  const gui::GuiBitmap* five = GetWaypointIconBitmap(5);
  ASSERT_NE(five, GetWaypointIconBuiltIn(5));
  EXPECT_EQ(five->width, 12);
  // Pixel 0 is a corner of the cross and pixel 1 is background, which also shows that the packed
  // 4-bit pixels come back as one entry each.
  EXPECT_EQ(five->pixels[0], kSetColour);
  EXPECT_EQ(five->pixels[1], kSetBackground);
  // Icons 0 and 4 are empty entries of the set, 6 is the first number past its end and 41 is the
  // table's last icon.
  for (int icon : {0, 4, 6, 41}) EXPECT_EQ(GetWaypointIconBitmap(icon), GetWaypointIconBuiltIn(icon)) << icon;
  EXPECT_EQ(GetWaypointIconBitmap(5), five) << "the same bitmap for the icon every time";

  // The chooser shows the set's image on icon 5's button, the built-in
  // pictures elsewhere.
  desktop_->Add(new IconChooserScreen("Icon", 0), true);
  auto* chooser = TopAs<IconChooserScreen>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_NE(dynamic_cast<LabelButtonAlt*>(chooser->Button(5)), nullptr);
  EXPECT_EQ(dynamic_cast<LabelButtonAlt*>(chooser->Button(4)), nullptr);
  EXPECT_EQ(chooser->Button(4)->Picture(), GetWaypointIconBuiltIn(4));
  // The image has 144 pixels and the cross takes 24 of them, so at least 120 must be cyan.
  EXPECT_GE(Shown(chooser->Button(5)->Rect(), kSetBackground), 12 * 12 - 24);
  EXPECT_EQ(Shown(chooser->Button(11)->Rect(), kSetBackground), 0) << "First Aid is red and white";
  EXPECT_GT(Shown(chooser->Button(11)->Rect(), gui::kColorRed), 20);
}

TEST_F(WaypointIconSetTest, ADamagedSetLeavesTheBuiltInPictures) {
  std::string cut = SetWithIconFive();
  cut.resize(cut.size() - 40);  // icon 5's pixels cut short
  // The load's result is left unchecked here, because the test is about which picture is handed
  // out afterwards.
  LoadSet(cut);
  EXPECT_EQ(GetWaypointIconBitmap(5), GetWaypointIconBuiltIn(5));
  LoadSet("not an icon set");
  EXPECT_EQ(GetWaypointIconBitmap(5), GetWaypointIconBuiltIn(5));
  desktop_->Add(new IconChooserScreen("Icon", 0), true);
  EXPECT_EQ(TopAs<IconChooserScreen>()->Button(5)->Picture(), GetWaypointIconBuiltIn(5));
}

// ---- the chooser ----------------------------------------------------------------

// Records the entry results that reach it.
class EntryRecorder : public TitledScreen {
 public:
  EntryRecorder() : TitledScreen("Form", false) {}
  int Message(const gui::GuiMessage& message) override {
    // The parameter is the number of the picked icon. The message still goes on to the base class,
    // so the form behaves as any titled screen.
    if (message.type == kMsgTextEntered) icons.push_back(message.parameter);
    return TitledScreen::Message(message);
  }
  std::vector<int> icons;
};

using IconChooserTest = testing::WaypointScreenTest;

TEST_F(IconChooserTest, GridStartsOnTheCurrentIconAndTheNameLineFollowsTheFocus) {
  auto* form = new EntryRecorder;
  desktop_->Add(form, true);
  desktop_->Add(new IconChooserScreen("Icon", 17), true);
  auto* chooser = TopAs<IconChooserScreen>();
  EXPECT_TRUE(chooser->Button(17)->HasFocus());
  EXPECT_STREQ(chooser->NameLine()->Text(), "Hotel");
  EXPECT_TRUE(Shows("Hotel"));
  for (int icon : {0, 5, 6, 41}) {
    const gui::GuiRect r = chooser->Button(icon)->Rect();
    // Six buttons to a row: icon 41 is column 5 of row 6, so its left is 9 + 185 = 194 and its top
    // 95 + 192 = 287. The steps leave 2 pixels between columns and 1 between rows.
    EXPECT_EQ(r.left, 9 + 37 * (icon % 6)) << icon;
    EXPECT_EQ(r.top, 95 + 32 * (icon / 6)) << icon;
    EXPECT_EQ(r.Width(), 35) << icon;
    EXPECT_EQ(r.Height(), 31) << icon;
  }
  // Right, down, up and left move through the grid, wrapping.
  struct Move {
    // The walk starts on 17, the end of a row, so Right goes on to 18 in the next row. Down adds 6
    // until 36 in the last row, then wraps to 0 in the same column, and Up wraps back.
    int key, to;
  } moves[] = {{gui::kKeyRight, 18}, {gui::kKeyDown, 24}, {gui::kKeyDown, 30}, {gui::kKeyDown, 36},
               {gui::kKeyDown, 0},   {gui::kKeyUp, 36},   {gui::kKeyLeft, 35}, {gui::kKeyRight, 36}};
  for (const Move& m : moves) {
    PushKey(m.key);
    RunLoop();
    EXPECT_EQ(chooser->Selection(), m.to) << m.key;
    EXPECT_TRUE(chooser->Button(m.to)->HasFocus()) << m.key;
  }
  EXPECT_STREQ(chooser->NameLine()->Text(), "Sports Arena");
  EXPECT_TRUE(Shows("Sports Arena"));
  PushKey(gui::kKeyEnter);
  RunLoop();
  EXPECT_EQ(TopAs<EntryRecorder>(), form) << "the pick closed the chooser";
  EXPECT_EQ(form->icons, std::vector<int>{36});
}

TEST_F(IconChooserTest, ATapPicksAndEscPicksNothing) {
  auto* form = new EntryRecorder;
  desktop_->Add(form, true);
  desktop_->Add(new IconChooserScreen("Icon", 3), true);
  PushKey(gui::kKeyEsc);
  RunLoop();
  EXPECT_EQ(TopAs<EntryRecorder>(), form);
  EXPECT_TRUE(form->icons.empty());

  desktop_->Add(new IconChooserScreen("Icon", 3), true);
  // The rectangle is copied out before the tap, since the pick closes the chooser. The focus is on
  // icon 3, so getting 40 proves that one tap picks without ENTER.
  const gui::GuiRect r = TopAs<IconChooserScreen>()->Button(40)->Rect();
  PushTap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  RunLoop();
  EXPECT_EQ(form->icons, std::vector<int>{40});
}

TEST_F(IconChooserTest, ACurrentIconOutsideTheTableStartsAtTheLast) {
  desktop_->Add(new EntryRecorder, true);
  // The index lies past the table's end, so the chooser has to bring it down to 41 before it looks
  // up a button or a name.
  desktop_->Add(new IconChooserScreen(nullptr, kWaypointIconIndexZz), true);
  auto* chooser = TopAs<IconChooserScreen>();
  EXPECT_EQ(chooser->Selection(), 41);
  EXPECT_TRUE(chooser->Button(41)->HasFocus());
  EXPECT_STREQ(chooser->NameLine()->Text(), "Zoo");
}

}  // namespace
}  // namespace ostrel
