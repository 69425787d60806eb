// The street address screen: the user picks a street from the street list
// of an address search group, types a house number, and the screen places
// the number on the street's line. Mark makes a waypoint of it (through the
// mark screen), View shows it on the map, and OK (purpose 12) answers it
// to the screen that asked for a place as temporary waypoint 1001.
//
// ShowAddressSelection: the selection display of the name result list
// (city line and bearing and distance of the selected row).
// AddressListMode (record_cursor.h): set while the Find By lists open an
// address search.
#pragma once
#include <cstdint>
#include <string>

#include "mapdb/search/name_records.h"
#include "screens/waypoints/edit/waypoint_creation.h"
#include "screens/waypoints/search/house_number_block.h"
#include "screens/waypoints/search/record_cursor.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
class GuiTextBox;
class GuiTextButton;
}  // namespace gui
class MaskedEditField;
class NameResultScreen;

inline constexpr uint16_t kStreetAddressScreenType = 162;
inline constexpr uint16_t kAddressNumberFieldId = 4, kAddressStreetId = 5, kAddressSummaryId = 6,
                          kAddressMarkId = 9, kAddressViewId = 10;
inline constexpr size_t kAddressStreetChars = 31;

// The selected row's city line (address lists) and its bearing and
// distance in the result screen's strip.
void ShowAddressSelection(NameResultScreen* screen, bool preferCursor, bool redraw);

class StreetAddressScreen : public TitledScreen {
 public:
  StreetAddressScreen(const char* caption, uint8_t group, uint8_t purpose, uint8_t region);

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  // The fraction along the street of a number within its ranges; false
  // (fraction untouched) when the ranges do not hold it. The engine's
  // current record and scan are put back on every path.
  bool LocateHouseNumber(const char* number, double& fraction);
  // Places the number on the street (the point found).
  void PlaceHouseNumber();
  // The record handed on by Mark, View and OK: the placed point (WGS 84)
  // and the composed message.
  void PrepareAddressWaypoint();

  uint8_t Group() const { return group_; }
  uint8_t Purpose() const { return purpose_; }
  uint8_t Region() const { return region_; }
  bool StreetChosen() const { return streetChosen_ != 0; }
  const HouseNumberBlock& Block() const { return block_; }
  const char* StreetName() const { return street_; }
  const AddressSideTexts& SideA() const { return sideA_; }
  const AddressSideTexts& SideB() const { return sideB_; }
  const NewWaypointRecord& Record() const { return record_; }
  MapUnitPoint PlacedPoint() const { return point_; }
  MaskedEditField* NumberField() const { return numberField_; }
  const char* SummaryText() const;

 private:
  void BuildWidgets();
  void OpenStreetList();
  void StreetChosenFrom(NameResultScreen* list);
  void NumberEntered();
  void MarkClicked();
  void ViewClicked();
  void Answer();
  void OpenMarkScreen();
  void MoveFocus(int key);
  gui::GuiWidget* FocusedWidget() const;
  void FocusOn(gui::GuiWidget* widget);

  uint8_t group_, purpose_, region_;
  NewWaypointRecord record_{};
  uint32_t streetListPending_ = 1, streetChosen_ = 0, closePending_ = 0;
  HouseNumberBlock block_;
  char street_[kAddressStreetChars + 1] = {};
  AddressSideTexts sideA_, sideB_;
  uint16_t hasSecondSide_ = 0;
  RecordCursor cursor_;
  EntryReference streetRef_;
  RecordObjectRef object_;
  MapUnitPoint point_{};
  std::string summary_;

  gui::GuiPrompt* numberLabel_ = nullptr;
  gui::GuiPrompt* blockLabel_ = nullptr;
  MaskedEditField* numberField_ = nullptr;
  gui::GuiPrompt* streetDisplay_ = nullptr;
  gui::GuiTextBox* summaryBox_ = nullptr;
  gui::GuiTextButton* markButton_ = nullptr;
  gui::GuiTextButton* viewButton_ = nullptr;
  gui::GuiWidget* focusTarget_ = nullptr;
};

}  // namespace ostrel
