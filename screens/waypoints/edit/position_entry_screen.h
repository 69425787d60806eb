// The "Position" form of the receiver initialisation: the user gives an
// approximate position (two lines in the primary grid), elevation, time and
// date, which become the current fix and set the device and GPS clocks. The
// region screens open it with the current fix ("Enter Coord") or with the
// whole-degree centre of a chosen area.
//
// Keys: up and down move between the six controls (position line 1, line 2,
// Elevation, Time, Date, "Done"); an ended edit checks its entry and starts
// the next one; a bad entry shows its error box and returns to the field.
// The keys 5, 8, 9, 17 and ESC leave without applying; "Done" applies the
// entries and closes. The window to notify hears MsgPositionDone (16390):
// parameter 1 when applied, 0 when left; nothing is sent without a window.
#pragma once
#include <cstdint>

#include "frame/texts/text_id.h"
#include "geodesy/grids/grid_types.h"
#include "navigation/fix/position_fix.h"
#include "platform/gui/controls/gui_text_button.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

// Opens the position entry on the desktop for the region screens
// (InstallScreenMakers gives it to them): the initial position in whole
// degrees, manual entry or the current fix, the window to notify.
void OpenPositionEntryScreen(int latitude, int longitude, bool manual, gui::GuiWidget* owner);

class PositionEntryScreen : public TitledScreen {
 public:
  enum Control { kLine1, kLine2, kElevation, kTime, kDate, kDone, kControlCount };

  // latitude, longitude: whole degrees, used when useCurrentFix is false.
  PositionEntryScreen(int latitudeDegrees, int longitudeDegrees, bool useCurrentFix, gui::GuiWidget* notify);

  int Message(const gui::GuiMessage& message) override;
  // Sets the clocks and the current fix from the entries. False, with the
  // clocks' GPS side and the fix untouched, when not forced and the date is
  // still the week of a clock reset (the date was never entered).
  bool Apply(bool forced);

  gui::GuiWidget* ControlWidget(Control control) const { return controls_[control]; }
  const PositionFix& EnteredFix() const { return fix_; }

 private:
  void ReadStartPosition();
  void ReadClock();
  void BuildControls();
  void ShowPosition();
  void SetupField(Control control, const char* text, const char* mask, uint16_t id, int top);
  Control FocusedControl(const gui::GuiMessage& message) const;
  void Focus(Control control, bool begin);
  void SetTitle(TextId message);
  void MoveUp(Control from);
  void MoveDown(Control from, bool ended);
  void EnterPosition(bool ended);
  void Done();
  void Notify(int16_t parameter);

  int16_t latitudeDegrees_;
  int16_t longitudeDegrees_;
  bool useCurrentFix_;
  int32_t gridType_;
  int16_t datum_;
  gui::GuiWidget* notify_;
  PositionFix fix_{};  // latitude, longitude in the display datum; height above the geoid
  int16_t week_ = 0;
  int32_t timeOfDay_ = 0;  // seconds
  float dayStart_ = 0.0f;  // seconds of week at 0:00
  GridLine text1_ = {}, text2_ = {}, mask1_ = {}, mask2_ = {};
  GridLine elevationText_ = {}, elevationMask_ = {};
  GridLine timeText_ = {}, timeMask_ = {};
  GridLine dateText_ = {}, dateMask_ = {};
  gui::GuiWidget* controls_[kControlCount] = {};
  bool firstFocus_ = true;
  bool askHemisphere_ = false;
};

}  // namespace ostrel
