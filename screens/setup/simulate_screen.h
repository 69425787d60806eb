// The simulator setup: "Off" (4), "Auto" (3) and "User" (2), the row of
// SimulatorMode selected.
//
// - Off writes SimulatorMode 0; a running simulator stops (the track is
//   cleared, "Simulate$deactivated$check init$Position" shows).
// - Auto asks "Simulate$will clear$track history.$Activate?" unless the
//   simulator already runs, then starts it on its demonstration route.
// - User shows the heading and speed panel (in the bearing and speed units;
//   a heading of 360 degrees or 6400 mils and above is refused with
//   "Heading$Invalid"); OK then asks as Auto does and starts the simulator on
//   that heading and speed.
// Starting writes SimulatorMode, asks whether to go on when no route can be
// made, zooms the map to level 7 and shows "Simulate$activated". After a
// choice the screen closes and hands the page key to the setup menu, which
// closes in turn, so the user lands on the navigation pages.
//
// Without a current position the screen warns once ("Initial$position$
// needed for$simulate") and opens the region screen; if that chain ends
// without a position, the screen closes.
//
// SimulatorUserCourse (radians) and SimulatorUserSpeed (m/s) keep the user
// mode's heading and speed for the whole run (not saved); a screen that
// opens with either out of range (course outside 0 <= c < 2 pi, speed
// outside 0..999.9) sets both to 135 degrees and 25 mph.
#pragma once
#include <cstdint>

#include "navigation/fix/position_fix.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

extern float SimulatorUserCourse;
extern float SimulatorUserSpeed;
constexpr float kDefaultSimulatorCourse = 2.356194f;  // 135 degrees
constexpr float kDefaultSimulatorSpeed = 11.176f;     // 25 mph

// The speed (m/s) in the SpeedUnits unit, rounded, three digits zero-filled,
// then the unit's glyph and a terminator (kFieldTextSize bytes).
void FormatSimulatorSpeed(float speed, char* text);

class SimulateScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kUser = 2;
  static constexpr uint16_t kAuto = 3;
  static constexpr uint16_t kOff = 4;
  static constexpr uint16_t kSpeedId = 7;
  static constexpr uint16_t kHeadingId = 8;
  static constexpr uint16_t kOkId = 9;

  SimulateScreen();
  int Message(const gui::GuiMessage& message) override;

  // Builds the heading and speed panel with the current user values.
  void BuildUserPanel();
  // Starts the simulator in the chosen mode.
  void StartSimulation();

  gui::GuiVerticalList* List() const { return list_; }
  uint16_t KeptId() const { return kept_; }
  TitledListScreen* UserPanel() const { return panel_; }
  MaskedEditField* HeadingField() const { return heading_; }
  MaskedEditField* SpeedField() const { return speed_; }
  gui::GuiWidget* OkButton() const { return ok_; }

 private:
  void Choose(const gui::GuiMessage& message);
  void AskToStart();
  void Finish(const gui::GuiMessage& message);
  void FieldEdited();
  bool CycleFocus(int key);
  void CloseScreen();

  gui::GuiVerticalList* list_ = nullptr;
  uint16_t kept_ = 0;
  int32_t mode_ = 0;
  PositionFix fix_{};
  bool noPosition_ = false;
  bool warnOnce_ = false;
  int32_t northReference_ = 0;
  float variation_ = 0.0f;
  int answer_ = 0;
  TitledListScreen* panel_ = nullptr;
  MaskedEditField* heading_ = nullptr;
  MaskedEditField* speed_ = nullptr;
  gui::GuiWidget* ok_ = nullptr;
  char headingText_[24] = {};
  char speedText_[24] = {};
};

}  // namespace ostrel
