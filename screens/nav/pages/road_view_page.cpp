/*
 * Ties the four value boxes to the road window below them. The constructor builds the boxes and
 * the window before the walk loads the field kinds; after that each periodic tick formats the
 * values and redraws the page. Message offers a key to the field walk first, then handles zoom and
 * menu, and leaves the rest to the base page.
 */
#include "screens/nav/pages/road_view_page.h"

#include "frame/settings/settings_store.h"
#include "navigation/format/nav_field_format.h"
#include "platform/gui/core/display.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"
#include "screens/nav/pages/road_view_window.h"
#include "navigation/guidance/destination_caption.h"
#include "screens/nav/pages/data_field_box.h"
#include "screens/nav/pages/field_page.h"

namespace ostrel {
namespace {

// The boxes by field: top left, bottom left, top right, bottom right.
constexpr gui::GuiRect kRoadBoxRects[RoadViewPage::kFieldCount] = {
    gui::GuiRect(2, 34, 117, 86), gui::GuiRect(2, 88, 117, 140), gui::GuiRect(121, 34, 237, 86),
    gui::GuiRect(121, 88, 237, 140)};

}  // namespace

// Adding steps before the modulo keeps the downward step from going negative: with five ranges, 0
// goes to (0 + 4) % 5 = 4, and upward 4 goes to 0. A stored value out of range gives the default
// without a step.
int32_t RoadViewPage::NextScale(int32_t scale, int key) {
  const int32_t steps = int32_t(kRoadViewRanges.size());
  if (scale < 0 || scale >= steps) return kRoadViewDefaultScale;
  return key == gui::kKeyZoomIn ? (scale + steps - 1) % steps : (scale + 1) % steps;
}

RoadViewPage::RoadViewPage() : walk_(setting::RoadViewPageFields) {
  BuildFieldPage(*this, walk_, {0, 2, 1, 3}, caption_, sizeof caption_, kRoadBoxRects, values_, kFieldCount);
  gui::GuiRect area = ClientRect();
  area.top = kWindowTop;
  view_ = new RoadViewWindow(area.Inflated(-1));
  Add(view_, false);
  walk_.LoadKinds();
}

void RoadViewPage::FormatValues() { FormatFieldValues(walk_, values_, kFieldCount); }

void RoadViewPage::Draw() { NavPageScreen::Draw(); }

int RoadViewPage::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgPeriodic) {
    FormatValues();
    Invalidate();
    Redraw();
    return 0;
  }
  if (message.type == gui::kMsgFocusGained) {
    walk_.HandleFocusGain(message, this, [](NavPageScreen* page) { static_cast<RoadViewPage*>(page)->FormatValues(); });
    return 0;
  }
  if (walk_.HandlePageMessage(message, this)) return 0;
  if (gui::IsKeyPressed(message, gui::kKeyZoomIn) || gui::IsKeyPressed(message, gui::kKeyZoomOut)) {
    // Only the setting is written; the road window reads it when it draws, so the new range shows
    // at the next redraw.
    WriteSetting(setting::RoadViewScale, NextScale(ReadSetting(setting::RoadViewScale), message.parameter));
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyMenu)) {
    OpenContextMenu(kMenuRoadView);
    return 0;
  }
  return NavPageScreen::Message(message);
}

}  // namespace ostrel
