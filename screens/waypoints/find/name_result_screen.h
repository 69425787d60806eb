// The names of one search group in database order (cities, streets, the
// names of a group of the map): the name dialog first, then ten rows that
// page through the group's table with the bearing and distance of the
// selected one below (and, for address lists, its city line). Keys 2 and 3
// jump to the next and previous initial letter, ESC goes back to the name
// dialog. ENTER does what the opener asked: store the row as a waypoint and
// answer it (16415), start a Goto, answer a temporary waypoint 1001, hand
// this screen back (16416), or open the object's details.
#pragma once
#include <cstdint>
#include <string>

#include "screens/waypoints/details/bearing_distance_box.h"
#include "screens/waypoints/search/record_cursor.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
}
class AddressListItem;
class FindByNameDialog;
class NameRecordList;

inline constexpr uint16_t kNameResultListId = 2;
inline constexpr uint16_t kNameResultNothingId = 64;
inline constexpr int kNameResultRows = 10;

class NameResultScreen : public CaptionedScreen {
 public:
  // The last two values have no effect (every caller passes -1).
  NameResultScreen(uint8_t group, uint8_t purpose, const char* caption, int unusedA, int unusedB);
  ~NameResultScreen() override;

  int Message(const gui::GuiMessage& message) override;

  // Stores the selected row's object as a waypoint in the slot (-1: a new
  // one): the slot stored or a negative value (an error box was shown).
  int StoreSelectedAsWaypoint(int slot);
  // Offers a Goto to the selected row's object.
  void GotoSelected();
  // Shows the selected row's city line (address lists) and its bearing and
  // distance.
  void ShowSelection(bool preferCursor, bool redraw);

  uint8_t Group() const { return group_; }
  uint8_t Purpose() const { return purpose_; }
  const std::string& CaptionText() const { return caption_; }
  int16_t RowCount() const { return rowCount_; }
  NameRecordList* List() const { return list_; }
  AddressListItem* SelectedRow() const;
  gui::GuiPrompt* AddressLine() const { return addressLine_; }
  const BearingDistanceBox& Panel() const { return panel_; }
  const RecordCursor& Cursor() const { return cursor_; }
  bool PrefixOnly() const { return prefixOnly_; }
  bool ListShown() const { return listPending_ == 0; }

 private:
  void OpenNameDialog(const char* initialText);
  void ShowRowList();
  void TextEntered();
  void JumpToInitial(int direction);
  void ActOnEnter();
  void OpenDetails();
  void Answer(uint16_t type, int16_t parameter, uintptr_t word, gui::GuiWidget* source);
  bool LocateSelected(double& latitude, double& longitude);
  void RedrawAll();

  uint8_t group_, purpose_;
  std::string caption_;
  RecordCursor cursor_;
  NameRecordList* list_ = nullptr;
  int16_t rowCount_ = 0;
  BearingDistanceBox panel_;
  gui::GuiPrompt* addressLine_ = nullptr;
  gui::GuiPrompt* nothing_ = nullptr;
  FindByNameDialog* dialog_ = nullptr;
  bool prefixOnly_ = false;
  uint32_t savedRecord_ = 0;
  int16_t savedType_ = -1;
  uint8_t firstFocus_ = 1;
  uint8_t listPending_ = 1;
};

}  // namespace ostrel
