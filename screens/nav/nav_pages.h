// The nine navigation pages, by page index: 0 satellite status, 1 map,
// 2 compass card, 3 large data, 4 position and trip, 5 position, 6 road
// view, 7 heading rose, 8 speedometer. The position pages are built
// (position_pages.h); the others are so far empty navigation pages: the
// speedometer, heading-rose, compass-card, large-data and road-view pages
// carry the destination caption, and the map page hands every message but
// typed characters to the map-cursor keys first. The caller adds a page to
// the desktop.
#pragma once
#include "screens/nav/position_pages.h"
#include "ui/nav_page_screen.h"

namespace ostrel {

// A page whose heading is the destination caption, targeted at the page.
class CaptionedNavPage : public NavPageScreen {
 public:
  CaptionedNavPage();

 private:
  char caption_[20] = {};
};

class SatelliteStatusPage : public NavPageScreen {};

class MapPage : public NavPageScreen {
 public:
  int Message(const gui::GuiMessage& message) override;
};

class CompassCardPage : public CaptionedNavPage {
 public:
  explicit CompassCardPage(int openedBy) : openedBy_(openedBy) {}
  int OpenedBy() const { return openedBy_; }

 private:
  int openedBy_;
};

class LargeDataPage : public CaptionedNavPage {};
class RoadViewPage : public CaptionedNavPage {};
class HeadingRosePage : public CaptionedNavPage {};
class SpeedometerPage : public CaptionedNavPage {};

}  // namespace ostrel
