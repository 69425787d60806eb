// Initialising the position by region: a world picture with a cross-hair at
// the chosen place above a list of the regions, then of the chosen region's
// areas. Choosing "Enter Coord" or an area closes the screen and opens the
// position entry with that position.
//
// Messages: with an owner, the keys 5, 8, 9, 17 and ESC first post
// kMsgPositionDone (parameter 0: cancelled) to the owner, then close the
// screen as every screen does. Accepts the list's selection signal (the
// cross-hair moves) and the focus (the cross-hair is drawn again).
#pragma once
#include <cstdint>

#include "platform/gui/core/display.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/base/program_messages.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

constexpr int kWorldBitmapWidth = 156;
constexpr int kWorldBitmapHeight = 96;

// Opens the position entry screen (initial latitude and longitude in whole
// degrees, free manual entry or confirmation of the given position, the
// owner to notify). The screens' installer sets it (OpenPositionEntryScreen,
// by InstallScreenMakers, screens/makers/screen_makers.cpp); without one,
// nothing opens.
using PositionEntryOpener = void (*)(int latitude, int longitude, bool manual, gui::GuiWidget* owner);
void SetPositionEntryOpener(PositionEntryOpener open);

// The cross-hair's point on the world picture (whose top-left corner is
// given) for a position in whole degrees: a Mercator projection of the whole
// world, latitude limited to +-85 degrees, kept inside the picture.
gui::GuiPoint WorldBitmapPoint(int left, int top, int latitude, int longitude);

class RegionScreen : public TitledScreen {
 public:
  explicit RegionScreen(gui::GuiWidget* owner);

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  int CurrentId() const { return currentId_; }
  gui::GuiVerticalList* List() const { return list_; }
  gui::GuiRect WorldRect() const { return world_; }

 private:
  void FillList(int firstRecord, int count);
  void Choose();
  void MoveCrossHair();
  void XorCrossHair(int record);

  gui::GuiWidget* owner_;
  gui::GuiVerticalList* list_ = nullptr;
  gui::GuiRect world_;
  int currentId_ = 1;
  int previousId_ = 0;
  int drawnRecord_ = -1;  // the record whose lines are on the screen
};

}  // namespace ostrel
