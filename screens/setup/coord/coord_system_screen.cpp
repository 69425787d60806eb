/*
 * Leads from a position format to its datum in two steps on one screen. choice_ is set during the
 * first step and datumList_ during the second, and Message picks the handler for ENTER by which of
 * them is there. primary_ is fixed at the first ENTER, because the choice is destroyed before the
 * datum is read or written.
 */
#include "screens/setup/coord/coord_system_screen.h"

#include <new>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/grids/grid_types.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/setup/base/setting_list_page.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/screen_focus.h"

namespace ostrel {
namespace {

// The box of a grid that works with one datum only; nothing for the others.
std::optional<TextId> OneDatumMessage(int32_t grid) {
  switch (grid) {
    case grid_type::kFrench: return text::kOnlyFrencDatum;
    case grid_type::kOsgb: return text::kOnlyGrb36Datum;
    case grid_type::kIrish: return text::kOnlyIrelaDatum;
    case grid_type::kSwiss: return text::kOnlySwissDatum;
    case grid_type::kSwedish: return text::kOnlyRt90Datum;
    case grid_type::kFinnish: return text::kOnlyKkjDatum;
    case grid_type::kGerman: return text::kOnlyGermaDatum;
    default: return std::nullopt;
  }
}

void CloseScreen(gui::GuiWidget* screen) {
  screen->Destroy();
  FocusTopWindow();
}

}  // namespace

CoordSystemScreen::CoordSystemScreen() : TitledScreen(nullptr, false) {
  choice_ = new PositionFormatChoice(gui::kScreenRect, GetUiMessage(text::kCoordSystem));
  Add(choice_, false);
}

void CoordSystemScreen::ChooseFormat() {
  primary_ = choice_->IsPrimary() != 0;
  const int32_t grid = ReadSetting(primary_ ? setting::PrimaryGridType : setting::SecondaryGridType);
  const std::optional<TextId> box = OneDatumMessage(grid);
  if (box) {
    ShowMessageBox(GetUiMessage(*box), GetUiMessage(text::kInfo), this, kBoxUntilKey);
    CloseScreen(this);
    return;
  }
  // Allocated before the choice is destroyed, so a failure leaves the first step in place.
  auto* list = new (std::nothrow) MapDatumList;
  if (!list) return;
  choice_->Destroy();
  choice_ = nullptr;
  datumList_ = list;
  // Selected before the list is added, so that it first appears on the format's current datum.
  datumList_->SetDatumIndex(ReadSetting(primary_ ? setting::PrimaryDatum : setting::SecondaryDatum));
  Add(datumList_, true);
  // The focus goes to the inner list with the rows, not to the window around it.
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->SetFocus(datumList_->List());
}

void CoordSystemScreen::ChooseDatum() {
  const int16_t index = int16_t(datumList_->GetDatumIndex());
  // Written before the user datum pages open, so leaving those pages with ESC still leaves USER as
  // the format's datum.
  WriteSetting(primary_ ? setting::PrimaryDatum : setting::SecondaryDatum, index);
  if (index == kUserDatumIndex) {
    OpenScreen(new (std::nothrow) UserDatumScreen(primary_ ? 1 : 2));
    return;
  }
  CloseScreen(this);
}

int CoordSystemScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    if (choice_) {
      ChooseFormat();
    } else if (datumList_) {
      ChooseDatum();
    }
    return 0;
  }
  return TitledScreen::Message(message);
}

}  // namespace ostrel
