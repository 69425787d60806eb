// The user grid wizard: the definition of user grid 0 (primary format) or 1
// (secondary) in steps. The projection choice (a list inside the wizard),
// the projection's variant where it has several (a list window on top), the
// first page (origin, parallels or points, azimuth) and the second page
// (scale, unit, false origin). Every value is checked as it is left; only
// "Done" stores the grid (UserGridStore::Put), and then hands key 5 down the
// stack, so the screens beneath close in turn and the navigation page at
// the bottom shows its next page. ESC anywhere closes the wizard and stores
// nothing; the projection is written to UserGridProjection as soon as it is
// chosen.
//
// The steps report to the wizard by a direct call to the handler of the
// desktop's topmost window (the wizard): kMsgProjectionChosen with the
// variant, kMsgUserGridStep with 0 next, 1 back, 2 done.
#pragma once
#include <cstdint>

#include "geodesy/grids/user_grid_record.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

constexpr int16_t kUserGridStepNext = 0;
constexpr int16_t kUserGridStepBack = 1;
constexpr int16_t kUserGridStepDone = 2;

// The user grid being defined, shared by the wizard and its pages.
UserGridRecord& UserGridWorkingCopy();

class UserGridPage;
class ProjectionChoice;

class UserGridWizard : public TitledScreen {
 public:
  // The first two arguments are not used.
  UserGridWizard(int unused1, int unused2, int16_t gridNumber);
  int Message(const gui::GuiMessage& message) override;

  int16_t GridNumber() const { return grid_; }
  UserGridPage* CurrentPage() const { return current_; }

 private:
  void ShowPage(bool first);

  int16_t grid_;
  UserGridPage* first_ = nullptr;
  UserGridPage* second_ = nullptr;
  UserGridPage* current_ = nullptr;
};

// The projection list inside the wizard; ENTER writes UserGridProjection.
class ProjectionChoice : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  explicit ProjectionChoice(int16_t gridNumber);
  int Message(const gui::GuiMessage& message) override;
  gui::GuiVerticalList* List() const { return list_; }
  // Row ids are the projection value plus this.
  static constexpr uint16_t kRowBase = 2;

 private:
  gui::GuiVerticalList* list_ = nullptr;
  uint16_t highlighted_ = kRowBase;
  int16_t grid_;
};

// The variants of Lambert, stereographic and oblique Mercator, full screen
// on the desktop, captioned with the projection's name.
class ProjectionVariantChoice : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kRowBase = 2;
  ProjectionVariantChoice(int16_t gridNumber, int32_t projection);
  int Message(const gui::GuiMessage& message) override;
  gui::GuiVerticalList* List() const { return list_; }

 private:
  gui::GuiVerticalList* list_ = nullptr;
  uint16_t highlighted_ = kRowBase;
};

}  // namespace ostrel
