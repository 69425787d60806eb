/*
 * Works on a copy of the route's points taken once in the constructor and shows it as rows whose
 * ids carry the point index (id minus kFirstRowId). Selection signals set selectedRow_ and
 * selectedPoint_, and the strip texts are made anew from them. ENTER turns the selected point into
 * a leg number for the route store and rebuilds the list, since the active font is chosen only
 * while rows are built.
 */
#include "screens/waypoints/routes/route_leg_list_screen.h"

#include <new>
#include <string>

#include "frame/language/font_roles.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "navigation/guidance/destination_caption.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

constexpr size_t kQuestionNameChars = 8;
const gui::GuiRect kLegListRect(4, 40, 234, 228);

}  // namespace

RouteLegListScreen::RouteLegListScreen(const char* title, int route)
    : TitledScreen(title, false), route_(int16_t(route)) {
  legs_ = int16_t(CopyTravelPoints(route, points_));
  // The strip comes before the list because BuildList ends by filling it; until Build has run its
  // setters find null prompts and do nothing.
  strip_.Build(this);
  BuildList();
}

void RouteLegListScreen::BuildList() {
  // A rebuild replaces the whole list; selectedRow_ outlives it and puts the selection back below.
  if (list_) list_->Destroy();
  list_ = new gui::GuiVerticalList(kLegListRect, kListId, gui::kFrameThin);
  list_->SetScrollMode(gui::kScrollAutoVertical);
  int active = -1;
  // Leg j ends at point j + 1, so active leg 2 marks row 3; -1 matches no row.
  if (legs_ > 0 && RouteStore::GetActiveLeg(route_, active)) ++active;  // the active leg's end point
  // A route of n legs has n + 1 points, hence the <=; a free route has legs_ -1 and gets no rows.
  for (int k = 0; k <= legs_ && k < kRoutePoints; ++k) {
    char name[kRoutePointNameBytes];
    GetWaypointDisplayName(points_[size_t(k)].waypoint, name, sizeof name);
    const gui::GuiFont* font =
        RoleFontOf(k == active ? UnnamedFontRole::kActiveRow : UnnamedFontRole::kEmptySlot);
    list_->AddToEnd(new gui::GuiTextItem(0, 0, name, uint16_t(kFirstRowId + k), kOwnTextPickRowStyle, font), false);
  }
  Add(list_, false);
  selectedPoint_ = int16_t(selectedRow_ - kFirstRowId);
  if (selectedPoint_ < list_->RowCount()) list_->SetSelected(selectedPoint_);
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance(); desktop && IsAttached() && list_->Current())
    desktop->SetFocus(list_->Current());
  ShowLegNumber();
  ShowLegData();
  Invalidate();
  Redraw();
}

void RouteLegListScreen::ShowLegNumber() { strip_.ShowLegNumber(MakeRouteLegTexts(points_, legs_, selectedPoint_)); }

void RouteLegListScreen::ShowLegData() { strip_.ShowLegData(MakeRouteLegTexts(points_, legs_, selectedPoint_)); }

void RouteLegListScreen::ChooseLeg() {
  const int p = selectedPoint_;
  // Point 0 starts the route and ends no leg, so ENTER on it is ignored.
  if (p < 1 || p > legs_) return;
  char name[kRoutePointNameBytes];
  GetWaypointDisplayName(points_[size_t(p)].waypoint, name, sizeof name);
  const std::string question = std::string(GetUiMessage(text::kSelectLeg)) + "$" + GetUiMessage(text::kTo) + "$" +
                               std::string(name).substr(0, kQuestionNameChars) + "?";
  auto* dialog = new (std::nothrow) YesNoDialog(question.c_str(), GetUiMessage(text::kAttention), this, 0);
  // A dialog that could not be allocated counts as No.
  if (!dialog || dialog->Run() != kAnswerYes) return;
  RouteStore::SetActiveLeg(route_, p - 1);
  BuildList();
}

int RouteLegListScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kListId, gui::kSignalSelect)) {
    // With legs_ -1 the upper bound is 2, below kFirstRowId, so no id passes for a free route.
    if (message.parameter >= kFirstRowId && message.parameter <= kFirstRowId + legs_) {
      selectedRow_ = int16_t(message.parameter);
      selectedPoint_ = int16_t(selectedRow_ - kFirstRowId);
      ShowLegNumber();
      ShowLegData();
      Invalidate();
      Redraw();
    }
    return 0;
  }
  if (message.type == gui::kMsgFocusGained) {
    const int result = TitledScreen::Message(message);
    Invalidate();
    Redraw();
    return result;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    ChooseLeg();
    return 0;
  }
  // Taken here so that MENU does not reach TitledScreen.
  if (gui::IsKeyPressed(message, gui::kKeyMenu)) return 0;
  if (gui::IsKeyPressed(message, gui::kKeyMark)) {
    OpenScreen(new (std::nothrow) WaypointMarkScreen(GetUiMessage(text::kMark), nullptr));
    return 0;
  }
  return TitledScreen::Message(message);
}

}  // namespace ostrel
