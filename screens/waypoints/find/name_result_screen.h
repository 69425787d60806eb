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
#include "screens/waypoints/find/result_list_screen.h"
#include "screens/waypoints/search/record_cursor.h"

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

class NameResultScreen : public ResultListScreen {
 public:
  // The last two values have no effect (every caller passes -1).
  NameResultScreen(uint8_t group, uint8_t purpose, const char* caption, int unusedA, int unusedB);
  ~NameResultScreen() override;

  int Message(const gui::GuiMessage& message) override;

  // Shows the selected row's city line (address lists) and its bearing and
  // distance.
  void ShowSelection(bool preferCursor, bool redraw);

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
  void JumpToInitial(int direction) override;
  bool OwnKey(const gui::GuiMessage& message) override;
  // Purpose 9 hands this screen back (16416); any other opens the object's
  // details.
  void ActOnOtherPurpose() override;
  void OpenDetails();
  void Answer(gui::MessageType type, int16_t parameter, uintptr_t word, gui::GuiWidget* source);
  bool LocateSelected(double& latitude, double& longitude) override;
  const char* SelectedName() const override;
  int StoreSelectedAt(int slot, double latitude, double longitude) override;
  void AnswerWaypoint(int16_t parameter, int waypoint) override;
  int ShownRows() const override { return rowCount_; }
  gui::GuiWidget* ResultList() const override;
  void RedrawAll();

  RecordCursor cursor_;
  NameRecordList* list_ = nullptr;
  int16_t rowCount_ = 0;
  BearingDistanceBox panel_;
  gui::GuiPrompt* addressLine_ = nullptr;
  gui::GuiPrompt* nothing_ = nullptr;
  bool prefixOnly_ = false;
  uint32_t savedRecord_ = 0;
  int16_t savedType_ = -1;
  uint8_t firstFocus_ = 1;
  uint8_t listPending_ = 1;
};

}  // namespace ostrel
