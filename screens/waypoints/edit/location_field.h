// The two-line position input of the waypoint forms and the projection
// screen (type 151): a latitude and longitude shown in the grid of the
// primary or secondary position format on two masked edit lines, which the
// user can overwrite.
//
// Messages: focus gained / lost highlight / unhighlight the field while it
// is a tab stop (status 0x200); a tap acts as ENTER; the device keys 5, 8, 9,
// 17 and key 12 go on to the parent. When line 1's edit ends, line 2's
// starts; when line 2's ends, both are parsed: a bad text shows "Invalid$
// Location$Input" and starts the entry again, a good one becomes the field's
// position (both lines written again from it, in the form they had before
// the entry), the field takes the focus back and MsgFieldEdited (16385) goes
// to the parent with the field as its source, so the form copies the
// position.
#pragma once
#include <cstdint>

#include "geodesy/grids/grid_types.h"
#include "platform/gui/windows/gui_decorated_window.h"
#include "ui/entry/masked_edit_field.h"

namespace ostrel {

constexpr uint16_t kTypeLocationField = 151;

// Asks North or South of the UTM entry with the HemispherePopup and stores
// the answer in UtmHemisphere: 0 for North, 1 for South or when the popup
// was left otherwise.
void AskUtmHemisphere();

class LocationField : public gui::GuiDecoratedWindow {
 public:
  // latitude, longitude in radians in the datum of the owning form; format 1
  // (primary) or 2 (secondary).
  LocationField(const gui::GuiRect& rect, double latitude, double longitude, bool editable, int32_t format,
                uint16_t style);

  // Rebuilds both lines from the stored position in the given format.
  void Refresh(int32_t format);
  // A new position (radians, the form's datum); Refresh shows it.
  void SetPosition(double latitude, double longitude) {
    latitude_ = latitude;
    longitude_ = longitude;
  }
  int32_t Format() const { return format_; }
  // Starts editing at line 1 (only when editable); a UTM grid first asks
  // for the hemisphere.
  void BeginEdit();

  double Latitude() const { return latitude_; }
  double Longitude() const { return longitude_; }
  MaskedEditField* Line(int n) const { return n == 1 ? line1_ : line2_; }
  bool IsEditing() const { return editing_ != 0; }

  void Highlight(bool on);
  int Message(const gui::GuiMessage& message) override;

 private:
  void BuildLines();
  void LineEdited();

  double latitude_;
  double longitude_;
  int32_t format_;
  uint16_t lineCount_ = 0;
  uint8_t editable_;
  uint8_t editing_ = 0;
  GridLine text1_ = {};
  GridLine text2_ = {};
  GridLine mask1_ = {};
  GridLine mask2_ = {};
  MaskedEditField* line1_ = nullptr;
  MaskedEditField* line2_ = nullptr;
};

}  // namespace ostrel
