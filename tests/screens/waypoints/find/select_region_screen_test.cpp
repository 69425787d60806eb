// The region list: one row per detail map (map group), the street address
// screen opened by the region rules, and an answered waypoint passed on.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "mapdb/config/mapset/map_group.h"
#include "mapview/view/map_set.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "screens/waypoints/find/street_address_screen.h"
#include "tests/screens/waypoints/find/answer_recorder.h"
#include "tests/ui/ui_test_kit.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {
namespace {

using testing::AnswerRecorder;

class SelectRegionTest : public testing::ScreenTest {
 protected:
  SelectRegionTest() {
    set_.Groups.reset(new MapGroup[4]);
    set_.GroupCount = 4;
    const char* names[] = {"BASE", "NORTH", "SOUTH", "WEST"};
    for (int g = 0; g < 4; ++g) {
      std::strcpy(set_.Groups[g].Name, names[g]);
      set_.Groups[g].FirstNameTable = uint16_t(10 * g);
      set_.Groups[g].SearchGroups = std::make_unique<SearchGroupList>();
    }
    Regions(1, -1, -1);  // no regions: region 0
    Regions(2, 2, 6);    // the address group
    Regions(3, 0, -1);   // no address search
  }
  void Regions(int group, int16_t count, int16_t address) {
    set_.Groups[group].SearchGroups->Count = count;
    set_.Groups[group].SearchGroups->AddressGroup = address;
  }
  SelectRegionScreen* Open() {
    beneath_ = new AnswerRecorder("Search");
    OpenScreen(beneath_);
    auto* screen = new SelectRegionScreen("Address", 12, &set_);
    OpenScreen(screen);
    RunLoop();
    return screen;
  }
  std::vector<std::string> RowTexts(SelectRegionScreen* screen) {
    std::vector<std::string> texts;
    for (gui::GuiWidget* row : screen->List()->Rows()) texts.push_back(DescribeRow(row));
    return texts;
  }
  static std::string DescribeRow(gui::GuiWidget* row) { return std::to_string(row->Id()); }
  // The street address screen beneath its street list.
  StreetAddressScreen* StreetScreen() const {
    for (gui::GuiWidget* window : Windows())
      if (auto* street = dynamic_cast<StreetAddressScreen*>(window)) return street;
    return nullptr;
  }

  MapSet set_;
  AnswerRecorder* beneath_ = nullptr;
};

TEST_F(SelectRegionTest, RowsFromTheLastGroupDownAndTheRegionRules) {
  SelectRegionScreen* screen = Open();
  EXPECT_EQ(RowTexts(screen), (std::vector<std::string>{"5", "4", "3"})) << "ids: group + 2, last group first";
  EXPECT_EQ(screen->SelectedGroup(), 3);
  PushKey(gui::kKeyEnter);  // WEST has no address search
  RunLoop();
  EXPECT_EQ(TopAs<SelectRegionScreen>(), screen);
  PushKey(gui::kKeyDown);  // the selection signal comes back through the queue
  RunLoop();
  EXPECT_EQ(screen->SelectedGroup(), 2);
  PushKey(gui::kKeyEnter);
  RunLoop();
  // The street address screen opens its street list (of the region's
  // search group) at once; leaving the list leaves the street screen too.
  auto* streets = TopAs<NameResultScreen>();
  ASSERT_NE(streets, nullptr);
  EXPECT_EQ(streets->Group(), 26);
  auto* street = StreetScreen();
  ASSERT_NE(street, nullptr);
  EXPECT_EQ(street->Group(), 20);
  EXPECT_EQ(street->Region(), 6);
  EXPECT_EQ(street->Purpose(), 12);
  PushKey(gui::kKeyEsc);
  RunLoop();
  EXPECT_EQ(TopAs<SelectRegionScreen>(), screen);
  PushKey(gui::kKeyDown);
  RunLoop();
  EXPECT_EQ(screen->SelectedGroup(), 1);
  PushKey(gui::kKeyEnter);
  RunLoop();
  street = StreetScreen();
  ASSERT_NE(street, nullptr);
  EXPECT_EQ(street->Group(), 10);
  EXPECT_EQ(street->Region(), 0) << "a group without regions searches region 0";

  // A region whose address group is unset opens nothing.
  PushKey(gui::kKeyEsc);
  RunLoop();
  Regions(1, 3, -1);
  PushKey(gui::kKeyEnter);
  RunLoop();
  EXPECT_EQ(TopAs<SelectRegionScreen>(), screen);
}

// A typed character of ENTER's number is no ENTER: the region's address
// search does not open.
TEST_F(SelectRegionTest, ATypedCharacterOfEntersNumberOpensNothing) {
  SelectRegionScreen* screen = Open();
  PushKey(gui::kKeyDown);
  RunLoop();
  ASSERT_EQ(screen->SelectedGroup(), 2);
  PushKey(gui::kKeyEnter, gui::kKeyCharacterMark);
  RunLoop();
  EXPECT_EQ(TopAs<SelectRegionScreen>(), screen);
  EXPECT_EQ(StreetScreen(), nullptr);
}

TEST_F(SelectRegionTest, AnAnsweredWaypointGoesToTheScreenBeneath) {
  Open();
  gui::GuiMessage answer(kMsgWaypointChosen, 0, nullptr);
  answer.word = 1001;
  DeliverToTopWindow(answer);
  RunLoop();
  EXPECT_EQ(TopAs<AnswerRecorder>(), beneath_) << "the region list closed";
  EXPECT_EQ(beneath_->ChosenWaypoints(), (std::vector<int>{1001}));
}

TEST_F(SelectRegionTest, ASingleMapHasNoRows) {
  set_.GroupCount = 1;
  SelectRegionScreen* screen = Open();
  EXPECT_TRUE(screen->List()->Rows().empty());
  PushKey(gui::kKeyEnter);
  RunLoop();
  EXPECT_EQ(TopAs<SelectRegionScreen>(), screen);
}

}  // namespace
}  // namespace ostrel
