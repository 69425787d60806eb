// What the two name lists of the search share (the found objects of a
// category, FoundObjectsScreen, and the name results of a group,
// NameResultScreen): the opener's group and purpose, the caption, the name
// dialog they open, the selected row stored as a waypoint or offered as a
// Goto, what ENTER does for the purpose, and the keys both take alike.
//
// ENTER on the list (once it has rows and the focus): a route point is
// stored as a new waypoint and answered (16415, parameter the group); a
// Goto is offered; the purposes that want a map object (6, 7, projection,
// nearest reference) get temporary waypoint 1001 (the screen closes when
// it cannot be stored); any other purpose is the screen's own (the
// object's details). ENTER without rows closes the screen; keys 2 and 3
// jump to the next and previous initial letter; MENU opens the results'
// context menu (type 26); other keys are the screen's own. The name dialog left without a name closes the
// screen.
#pragma once
#include <cstdint>
#include <string>

#include "ui/screen/titled_screen.h"

namespace ostrel {

class FindByNameDialog;

// Where both lists say that nothing was found.
inline constexpr gui::GuiRect kNothingFoundRect{6, 120, 233, 160};

class ResultListScreen : public CaptionedScreen {
 public:
  int Message(const gui::GuiMessage& message) override;

  // Stores the selected row's object as a waypoint in the slot (-1: a new
  // one): the slot stored or a negative value (an error box was shown).
  int StoreSelectedAsWaypoint(int slot);
  // Offers a Goto to the selected row's object.
  void GotoSelected();

  uint8_t Group() const { return group_; }
  uint8_t Purpose() const { return purpose_; }
  const std::string& CaptionText() const { return caption_; }

 protected:
  static constexpr int kNameDialogChars = 16;

  ResultListScreen(const char* caption, uint8_t group, uint8_t purpose);

  // ENTER on the list, by the purpose.
  void ActOnEnter();

  // The selected row's position (WGS 84, radians); false without one.
  virtual bool LocateSelected(double& latitude, double& longitude) = 0;
  // The selected row's name (there is a selected row).
  virtual const char* SelectedName() const = 0;
  // Stores the selected row at the position (display datum) in the slot.
  virtual int StoreSelectedAt(int slot, double latitude, double longitude) = 0;
  // Closes the screen and answers the waypoint (16415) to the screen below.
  virtual void AnswerWaypoint(int16_t parameter, int waypoint) = 0;
  // ENTER for a purpose not listed above.
  virtual void ActOnOtherPurpose() = 0;
  virtual void JumpToInitial(int direction) = 0;
  // The screen's own keys (a key down, no typed character), before the
  // shared ones; true when the key was one of them.
  virtual bool OwnKey(const gui::GuiMessage& message) = 0;
  virtual int ShownRows() const = 0;
  virtual gui::GuiWidget* ResultList() const = 0;

  uint8_t group_, purpose_;
  std::string caption_;
  FindByNameDialog* dialog_ = nullptr;
};

}  // namespace ostrel
