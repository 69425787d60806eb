/*
 * Turns the page index kept in the settings into a page object and hands it to the desktop. A
 * stored index out of range is replaced by the map page's and written back, so the next read finds
 * a usable one.
 */
#include "screens/nav/nav_page_switching.h"

#include <new>

#include "frame/settings/settings_store.h"
#include "platform/gui/gui_desktop.h"
#include "screens/nav/nav_pages.h"

namespace ostrel {

NavPageScreen* CreateNavigationPage(int64_t index) {
  switch (index) {
    // With nothrow a failed allocation gives null, the same result as an unknown index, so one
    // test covers both.
    case 0: return new (std::nothrow) SatelliteStatusPage;
    case 1: return new (std::nothrow) MapPage;
    case 2: return new (std::nothrow) CompassCardPage(0);
    case 3: return new (std::nothrow) LargeDataPage;
    case 4: return new (std::nothrow) PositionTripPage;
    case 5: return new (std::nothrow) PositionPage;
    case 6: return new (std::nothrow) RoadViewPage;
    case 7: return new (std::nothrow) HeadingRosePage;
    case 8: return new (std::nothrow) SpeedometerPage;
    default: return nullptr;
  }
}

void OpenCurrentNavigationPage(bool draw) {
  int32_t index = ReadSetting(setting::NavPageIndex);
  if (index < 0 || index >= kNavPageCount) {
    index = kMapPageIndex;
    WriteSetting(setting::NavPageIndex, index);
  }
  NavPageScreen* page = CreateNavigationPage(index);
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!page) return;
  if (!desktop) {
    // Until Add takes the page, it belongs to this function.
    delete page;
    return;
  }
  desktop->Add(page, draw);
}

}  // namespace ostrel
