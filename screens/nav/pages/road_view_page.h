// RoadViewPage (page 6): under the destination caption four user-chosen
// navigation values (RoadViewPageFields: top left, bottom left, top right,
// bottom right) and, below them, the RoadViewWindow: the heading tape, the
// sun, moon and destination on the sky band and the route ahead as a road.
//
// Keys: 2 and 3 step the road's range (RoadViewScale) down and up through
// "0.25", "0.50", "1.0", "2.0", "4.0", wrapping; MENU opens the context
// menu (type 34), whose "Customize" (program message 16384) walks the four
// fields top left, top right, bottom left, bottom right. The periodic tick
// formats the values and redraws.
#pragma once
#include "navigation/format/unit_format_tables.h"
#include "screens/nav/pages/customize_walk.h"
#include "screens/nav/pages/nav_page_screen.h"
#include "ui/screen/short_caption.h"

namespace ostrel {

class DataFieldBox;
class RoadViewWindow;

class RoadViewPage : public NavPageScreen {
 public:
  static constexpr int kFieldCount = 4;
  static constexpr int kWindowTop = 141;

  RoadViewPage();

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  DataFieldBox* FieldBox(int field) const { return walk_.Box(field); }
  const CustomizeWalk& Walk() const { return walk_; }
  RoadViewWindow* View() const { return view_; }
  const char* CaptionText() const { return caption_; }

  // The range after key 2 (down) or key 3 (up); a stored value outside
  // 0..4 becomes 2.
  static int32_t NextScale(int32_t scale, int key);

 private:
  void FormatValues();

  char caption_[ShortCaption::kTextSize] = {};
  char values_[kFieldCount][kFieldTextSize] = {};
  CustomizeWalk walk_;
  RoadViewWindow* view_ = nullptr;
};

}  // namespace ostrel
