// Opening the current navigation page: from the screens that covered the
// pages (in front, drawn) and from setup (behind, not drawn); a damaged
// index opens the map page and is repaired; the page mask is not asked. The
// page key and ESC walk the real pages in both directions.
#include <gtest/gtest.h>

#include <functional>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "frame/settings/settings_store.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/nav/map/map_page.h"
#include "screens/nav/pages/nav_pages.h"
#include "screens/setup/setup_menu_screen.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::NavScreenTest;

struct Opener {
  const char* name;
  void (*open)();
};
const Opener kOpeners[] = {{"in_front", [] { OpenCurrentNavigationPage(); }},
                           {"from_setup", [] { OpenCurrentNavigationPageFromSetup(); }}};

class PageOpenTest : public NavScreenTest, public ::testing::WithParamInterface<Opener> {};

TEST_P(PageOpenTest, DamagedIndexOpensTheMapPageAndLeavesOne) {
  for (int32_t bad : {9, -1}) {
    WriteSetting(setting::NavPageIndex, bad);
    GetParam().open();
    ASSERT_EQ(Windows().size(), 1u) << bad;
    EXPECT_NE(dynamic_cast<MapPage*>(Windows().front()), nullptr) << bad;
    EXPECT_EQ(ReadSetting(setting::NavPageIndex), 1) << bad;
    Windows().front()->Destroy();
    RunLoop();
  }
}

TEST_P(PageOpenTest, PageSwitchedOffInTheMaskStillOpensAsCurrent) {
  WriteSetting(setting::NavPageMask, uint16_t{0x0002});  // the map page only
  for (int32_t index = 0; index < 9; ++index) {
    WriteSetting(setting::NavPageIndex, index);
    GetParam().open();
    ASSERT_EQ(Windows().size(), 1u);
    NavPageScreen* expected = CreateNavigationPage(index);
    const auto& shown = *Windows().front();  // typeid of a call's result warns with clang
    EXPECT_EQ(typeid(shown), typeid(*expected)) << index;
    delete expected;
    EXPECT_EQ(ReadSetting(setting::NavPageIndex), index);
    Windows().front()->Destroy();
    RunLoop();
  }
}

INSTANTIATE_TEST_SUITE_P(Both, PageOpenTest, ::testing::ValuesIn(kOpeners),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavScreenTest, FromSetupThePageGoesBehindUndrawnAndShowsWhenSetupCloses) {
  auto* setup = new SetupMenuScreen;
  desktop_->Add(setup, true);
  RunLoop();
  desktop_->DrawInvalid();
  const std::vector<uint32_t> before(display_.Surface(), display_.Surface() + gui::kScreenWidth * gui::kScreenHeight);
  gui::GuiWidget* focus = desktop_->Focus();

  WriteSetting(setting::NavPageIndex, int32_t{3});
  OpenCurrentNavigationPageFromSetup();
  RunLoop();
  ASSERT_EQ(Windows().size(), 2u);
  EXPECT_EQ(desktop_->TopWindow(), setup) << "the setup screen stays in front";
  EXPECT_EQ(desktop_->Focus(), focus);
  auto* page = dynamic_cast<LargeDataPage*>(Windows().back());
  ASSERT_NE(page, nullptr);
  desktop_->DrawInvalid();
  const std::vector<uint32_t> after(display_.Surface(), display_.Surface() + gui::kScreenWidth * gui::kScreenHeight);
  EXPECT_TRUE(before == after) << "nothing of the page was drawn";

  Key(gui::kKeyEsc);
  EXPECT_EQ(desktop_->TopWindow(), page);
  EXPECT_TRUE(ShowsText(page->DestinationCaption()->Rect(), "To:", DefaultTextFont())) << "the page shows now";
}

// Every index opens its own page, none a stand-in; the factory mask leaves
// out page 5 (reached from page 4 by Left and Right), all nine walk with
// every bit on.
TEST_F(NavScreenTest, PageKeyAndEscWalkTheRealPagesBothWays) {
  const std::type_index pages[kNavPageCount] = {
      typeid(SatelliteStatusPage), typeid(MapPage),        typeid(CompassCardPage),
      typeid(LargeDataPage),       typeid(PositionTripPage), typeid(PositionPage),
      typeid(RoadViewPage),        typeid(HeadingRosePage),  typeid(SpeedometerPage)};
  const struct {
    uint16_t mask;
    std::vector<int32_t> forward;
  } cases[] = {{ReadSetting(setting::NavPageMask), {1, 2, 3, 4, 6, 7, 8, 0}},
               {0x01FF, {1, 2, 3, 4, 5, 6, 7, 8, 0}}};
  ASSERT_EQ(cases[0].mask, 0x01EF) << "the factory mask";
  for (const auto& c : cases) {
    WriteSetting(setting::NavPageMask, c.mask);
    WriteSetting(setting::NavPageIndex, int32_t{0});
    OpenCurrentNavigationPage();
    RunLoop();
    std::vector<int32_t> backward(c.forward.rbegin() + 1, c.forward.rend());
    backward.push_back(0);
    for (auto [key, walk] : {std::pair{gui::kKeyPage, c.forward}, std::pair{gui::kKeyEsc, backward}}) {
      for (int32_t index : walk) {
        Key(key);
        ASSERT_EQ(ReadSetting(setting::NavPageIndex), index) << c.mask << " key " << key;
        ASSERT_EQ(Windows().size(), 1u);
        const auto& shown = *Windows().front();
        EXPECT_EQ(std::type_index(typeid(shown)), pages[index]) << index;
      }
    }
    Windows().front()->Destroy();
    RunLoop();
  }
}

}  // namespace
}  // namespace ostrel
