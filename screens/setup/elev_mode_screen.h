// The elevation mode: "3D" (id 3) or "2D" (id 2) in a list page over
// (9, 44)-(227, 215), the row of ElevationMode selected. ENTER on 3D writes
// ElevationMode 0 and closes; ENTER on 2D closes and opens the fixed
// elevation entry, which alone writes the 2D mode.
//
// FixedElevationScreen: the elevation above the geoid of the current fix in
// the primary datum (without a fix, the primary grid's default position,
// itself in the primary datum) in an entry field in the ElevationUnits unit,
// with OK and Cancel. OK with an elevation of -200..60960 m writes
// ElevationMode 1 and makes the initial fix record that position at that
// elevation (in WGS 84, its height on the ellipsoid); an entry out of range
// shows "Invalid$Elevation" and the screen stays. Cancel and ESC write
// nothing. Down and up move the focus field, OK, Cancel (and back); a field
// ended with ENTER gives the focus to OK, otherwise to Cancel.
#pragma once
#include <cstdint>

#include "navigation/fix/position_fix.h"
#include "screens/setup/base/setting_list_page.h"
#include "ui/entry/masked_edit_field.h"

namespace ostrel {

class ElevModeScreen : public SettingListPage {
 public:
  static constexpr uint16_t k2d = 2;
  static constexpr uint16_t k3d = 3;
  ElevModeScreen();

 protected:
  bool Apply(uint16_t id) override;
};

class FixedElevationScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kFieldId = 1;
  explicit FixedElevationScreen(const char* caption);
  int Message(const gui::GuiMessage& message) override;

  MaskedEditField* Field() const { return field_; }
  gui::GuiWidget* OkButton() const { return ok_; }
  gui::GuiWidget* CancelButton() const { return cancel_; }

 private:
  void Accept();
  void CloseScreen();
  void MoveFocus(int step);

  PositionFix working_{};
  int16_t datum_ = 0;
  float elevation_ = 0.0f;
  char text_[16] = {};
  char mask_[16] = {};
  MaskedEditField* field_ = nullptr;
  gui::GuiWidget* ok_ = nullptr;
  gui::GuiWidget* cancel_ = nullptr;
};

}  // namespace ostrel
