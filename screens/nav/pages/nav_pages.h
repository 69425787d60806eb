// The nine navigation pages, by page index: 0 satellite status, 1 map,
// 2 compass card, 3 large data, 4 position and trip, 5 position, 6 road
// view, 7 heading rose, 8 speedometer. The satellite status, compass card,
// position, large data, road view, heading rose and speedometer pages are
// built (satellite_status_page.h, compass_card_page.h, position_pages.h,
// large_data_page.h, road_view_page.h, heading_rose_page.h,
// speedometer_page.h); the map page has its own file (map_page.h). The
// caller adds a page to the desktop.
#pragma once
#include "screens/nav/pages/compass_card_page.h"
#include "screens/nav/pages/heading_rose_page.h"
#include "screens/nav/pages/large_data_page.h"
#include "screens/nav/pages/position_pages.h"
#include "screens/nav/pages/road_view_page.h"
#include "screens/nav/pages/satellite_status_page.h"
#include "screens/nav/pages/speedometer_page.h"
#include "screens/nav/pages/nav_page_screen.h"

namespace ostrel {

// A page whose MENU opens the context menu of its type code.
class MenuNavPage : public NavPageScreen {
 public:
  explicit MenuNavPage(int menuType) : menuType_(menuType) {}
  int Message(const gui::GuiMessage& message) override;

 private:
  int menuType_;
};

}  // namespace ostrel
