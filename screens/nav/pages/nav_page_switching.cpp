#include "screens/nav/pages/nav_page_switching.h"

#include <new>

#include "frame/settings/settings_store.h"
#include "screens/nav/pages/nav_pages.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {
namespace {

MapPageMaker& MapMaker() {
  static MapPageMaker make = nullptr;
  return make;
}

}  // namespace

void SetMapPageMaker(MapPageMaker make) { MapMaker() = make; }

NavPageScreen* CreateNavigationPage(int64_t index) {
  switch (index) {
    case 0: return new (std::nothrow) SatelliteStatusPage;
    case 1: return MapMaker() ? MapMaker()() : nullptr;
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

namespace {

// The page that NavPageIndex names, the index repaired to the map page when
// it is out of range (compared unsigned: a negative index counts as out).
NavPageScreen* CreateCurrentNavigationPage() {
  int32_t index = ReadSetting(setting::NavPageIndex);
  if (uint32_t(index) >= uint32_t(kNavPageCount)) {
    index = kMapPageIndex;
    WriteSetting(setting::NavPageIndex, index);
  }
  return CreateNavigationPage(index);
}

}  // namespace

void OpenCurrentNavigationPage(bool draw) { OpenScreen(CreateCurrentNavigationPage(), draw); }

void OpenCurrentNavigationPageFromSetup() { OpenScreenBehind(CreateCurrentNavigationPage()); }

}  // namespace ostrel
