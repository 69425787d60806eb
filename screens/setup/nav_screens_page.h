// Which navigation pages the page key walks through: the page shows each
// navigation page in turn (satellite status, compass card, large data, the
// position pages, road view, heading rose, speedometer) behind an "Off" /
// "On" popup captioned with the page's name, "On" preselected when the page
// is enabled in NavPageMask. ENTER applies the choice to a working copy of
// the mask and moves to the next page; after the speedometer the copy is
// written and the page closes. ESC in the popup closes it without writing.
//
// Index 4 stands for both position pages: On keeps them as they are when
// either is enabled, else enables the position-and-trip page; Off disables
// both. The map page is never offered and its bit is never changed. The
// sample pages do not update (periodic messages are swallowed).
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/basic_screen.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class NavScreensPage : public BasicScreen {
 public:
  static constexpr uint16_t kOn = 2;
  static constexpr uint16_t kOff = 3;

  NavScreensPage();
  int Message(const gui::GuiMessage& message) override;

  // Replaces the sample page behind the popup (null: none), preselects On
  // when the page is enabled, captions the popup for the index and redraws.
  void ShowPage(gui::GuiWidget* page, bool enabled, int index);

  uint16_t WorkingMask() const { return mask_; }
  int Index() const { return index_; }
  gui::GuiWidget* SamplePage() const { return sample_; }
  TitledListScreen* Popup() const { return popup_; }
  uint16_t KeptId() const { return kept_; }

  // The mask with the choice for the index applied.
  static uint16_t ApplyChoice(uint16_t mask, int index, bool on);
  // Whether the index's page is enabled in the mask (4: either position page).
  static bool IsEnabled(uint16_t mask, int index);

 private:
  void Next();

  uint16_t mask_ = 0;
  TitledListScreen* popup_ = nullptr;
  gui::GuiVerticalList* list_ = nullptr;
  gui::GuiWidget* sample_ = nullptr;
  int index_ = 0;
  uint16_t kept_ = 0;
};

}  // namespace ostrel
