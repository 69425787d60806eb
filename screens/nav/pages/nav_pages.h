// The nine navigation pages, by page index: 0 satellite status, 1 map,
// 2 compass card, 3 large data, 4 position and trip, 5 position, 6 road
// view, 7 heading rose, 8 speedometer. The satellite status, compass card,
// position, large data, road view and heading rose pages are built
// (satellite_status_page.h, compass_card_page.h, position_pages.h,
// large_data_page.h, road_view_page.h, heading_rose_page.h); the others are
// so far empty navigation pages that open the context menu of their type on
// MENU: the speedometer page carries the destination caption, and the map
// page hands every message but typed characters to the map-cursor keys
// first. The caller adds a page to the desktop.
#pragma once
#include "screens/nav/pages/compass_card_page.h"
#include "screens/nav/pages/heading_rose_page.h"
#include "screens/nav/pages/large_data_page.h"
#include "screens/nav/pages/position_pages.h"
#include "screens/nav/pages/road_view_page.h"
#include "screens/nav/pages/satellite_status_page.h"
#include "ui/nav_page_screen.h"

namespace ostrel {

// A page whose MENU opens the context menu of its type code.
class MenuNavPage : public NavPageScreen {
 public:
  explicit MenuNavPage(int menuType) : menuType_(menuType) {}
  int Message(const gui::GuiMessage& message) override;

 private:
  int menuType_;
};

// A page whose heading is the destination caption, targeted at the page.
class CaptionedNavPage : public MenuNavPage {
 public:
  explicit CaptionedNavPage(int menuType);

 private:
  char caption_[20] = {};
};

class MapPage : public MenuNavPage {
 public:
  MapPage();
  int Message(const gui::GuiMessage& message) override;
};

class SpeedometerPage : public CaptionedNavPage {
 public:
  SpeedometerPage();
};

}  // namespace ostrel
