// The block of fields that the waypoint forms (mark and edit) show, each
// with its label just above it: Icon and Name side by side, then Location
// (two lines in the primary position format), Elevation (a masked entry in
// the elevation unit) and Message. A decorated window (type 162) over
// 0,40 - 238,280 on the dark grey of the forms.
//
// Messages: a tap on Name or Icon while it holds the focus acts as ENTER; the
// arrow keys, the device keys 5, 8, 9, 17, key 12 and the edit-ended
// notification 16385 go to the form (the panel's parent), which moves the
// focus by its own table and handles the entries. The panel keeps its
// fields for the form.
#pragma once
#include <cstdint>

#include "frame/texts/text_id.h"
#include "geodesy/grids/grid_types.h"
#include "navigation/fix/position_fix.h"
#include "platform/gui/controls/gui_bitmap_prompt.h"
#include "platform/gui/windows/gui_decorated_window.h"
#include "platform/gui/controls/gui_prompt.h"
#include "screens/waypoints/edit/location_field.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/widgets/text_panel.h"

namespace ostrel {

constexpr uint16_t kTypeWaypointForm = 162;

class WaypointPanel : public gui::GuiDecoratedWindow {
 public:
  static constexpr uint16_t kIconId = 7;
  static constexpr uint16_t kElevationId = 8;

  // position: latitude and longitude in the display datum, height above the
  // geoid. With `editable` the five fields take the focus.
  WaypointPanel(const PositionFix& position, const char* message, const char* name, uint16_t icon, bool editable);

  LocationField* Location() const { return location_; }
  TextPanel* MessageField() const { return message_; }
  MaskedEditField* Elevation() const { return elevation_; }
  gui::GuiPrompt* Name() const { return name_; }
  gui::GuiBitmapPrompt* Icon() const { return icon_; }

  int Message(const gui::GuiMessage& message) override;

 private:
  void AddLabel(TextId message, const gui::GuiRect& field);

  GridLine elevationText_ = {};
  GridLine elevationMask_ = {};
  LocationField* location_ = nullptr;
  TextPanel* message_ = nullptr;
  MaskedEditField* elevation_ = nullptr;
  gui::GuiPrompt* name_ = nullptr;
  gui::GuiBitmapPrompt* icon_ = nullptr;
};

}  // namespace ostrel
