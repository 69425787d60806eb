/*
 * Offers the choices for the map's data strip as a short list and stores the one taken in the
 * MapPageExtra setting. The constructor reads that setting, replaces it if it names a profile that
 * cannot be offered, and builds the rows with the matching one selected. Select signals keep
 * highlighted_ in step with the list. ENTER leads to Choose, which writes the settings, requests
 * map refreshes, closes the menu and only then sends a message or shows a note.
 */
#include "screens/nav/map/map_customize_menu.h"

#include <new>

#include "frame/language/text_cut.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "mapview/screen/map_status.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/profile/profile_source_chooser.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

const gui::GuiRect kMenuRect(46, 80, 193, 239);
constexpr int kNoteTimeout = 6;

void SendToTopWindow(gui::MessageType type) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (gui::GuiWidget* top = desktop ? desktop->TopWindow() : nullptr) top->Message(gui::GuiMessage(type));
}

}  // namespace

bool MapCustomizeMenu::OffersProfiles() { return HasTopoLayer() != 0 || IsRouteProfileRegion(); }

MapCustomizeMenu::MapCustomizeMenu() : TitledListScreen(kMenuRect, GetUiMessage(text::kCustomize), nullptr, false) {
  SetCloseOnFocusLoss(1);
  extra_ = ReadSetting(setting::MapPageExtra);
  const bool profiles = OffersProfiles();
  // Without profile rows a stored profile choice has no row to stand on, so it is replaced in the
  // setting as well as here. This has to come before the rows are made, since the first row's
  // label depends on extra_.
  if (!profiles && (extra_ == kMapExtraHorizProfile || extra_ == kMapExtraTerrain)) {
    extra_ = kMapExtraTwoFields;
    WriteSetting(setting::MapPageExtra, extra_);
  }
  list_ = new gui::GuiVerticalList(client_, kListId, kPickListStyle);
  list_->SetSignalMask(gui::SignalBit(gui::kSignalSelect));
  auto row = [&](TextId message, uint16_t id) {
    auto* item = new gui::GuiTextItem(0, 0, GetUiMessage(message), id, kPickRowStyle, ListRowFont());
    list_->AddToEnd(item, false);
    return item;
  };
  // Entries for rows that are not offered stay null; the choice of the highlight below relies on
  // that.
  gui::GuiWidget* rows[4] = {};
  rows[0] = row(extra_ != kMapExtraTwoFields ? text::kTwoDataFields : text::kCustomizeFields, kRowFields);
  rows[1] = row(text::kStreetInfo, kRowStreet);
  if (profiles) {
    rows[2] = row(text::kHorizProfile, kRowProfile);
    rows[3] = row(text::kTerrainProject, kRowTerrain);
  }
  // A bar only where the rows do not all fit: it would take their room.
  list_->SetScrollMode(gui::kScrollAutoVertical);
  // A row's text too long for the menu (some languages' "Two Data Fields")
  // is cut and ends in "...".
  for (gui::GuiWidget* row : list_->Rows()) {
    auto* item = static_cast<gui::GuiTextItem*>(row);
    const int room = item->ClientRect().Width() - 2 * gui::GuiPrompt::kTextMargin;
    item->SetText(FitToWidth(item->Text(), item->Font(), room).c_str());
  }
  // Values other than 0, 1 and 2 map to the last row. A stored 7 gives index 3; if the profile
  // rows are absent, rows[3] is null and the first row is highlighted instead.
  const int index = extra_ == 0 ? 0 : extra_ == 1 ? 1 : extra_ == 2 ? 2 : 3;
  gui::GuiWidget* highlight = rows[index] != nullptr ? rows[index] : rows[0];
  list_->SetSelected(highlight);
  highlighted_ = highlight->Id();
  Add(list_, false);
}

void MapCustomizeMenu::Choose() {
  if (gui::GuiWidget* current = list_->Current()) highlighted_ = current->Id();
  const uint16_t row = highlighted_;
  // The value is read again: the popup may have been open for a while.
  const int32_t before = ReadSetting(setting::MapPageExtra);
  int32_t value = before;
  std::optional<TextId> note;
  switch (row) {
    case kRowFields:
      value = kMapExtraTwoFields;
      break;
    case kRowStreet:
      value = kMapExtraStreetInfo;
      break;
    case kRowProfile:
    case kRowTerrain:
      // The region alone can bring up these rows, but a profile is stored only with an elevation
      // layer. Otherwise the choice falls back to the two fields.
      if (HasTopoLayer() != 0) {
        value = row == kRowProfile ? kMapExtraHorizProfile : kMapExtraTerrain;
        if (ReadSetting(setting::MapOrientation) != kOrientationTrackUp) {
          WriteSetting(setting::MapOrientation, kOrientationTrackUp);
          RequestMapRefresh(kMapRefreshFull);
          RequestMapRefresh(kMapRefreshWaypoints);
          note = text::kOrientationTrackUp;
        }
      } else {
        value = kMapExtraTwoFields;
        if (IsRouteProfileRegion()) note = text::kTopoRequired;
      }
      break;
    default:
      Destroy();
      return;
  }
  // Written before the menu closes: the page rebuilds its strip as soon as
  // it has the focus again.
  WriteSetting(setting::MapPageExtra, value);
  // Leaving a profile, or changing from one to the other, asks for both refreshes. Going from
  // street info to a profile does not ask here, only above when the orientation had to change.
  if ((before == kMapExtraHorizProfile || before == kMapExtraTerrain) && value != before) {
    RequestMapRefresh(kMapRefreshFull);
    RequestMapRefresh(kMapRefreshWaypoints);
  }
  // Only local values are used past this call. The menu closes first because the message below
  // goes to whichever window is on top at that moment.
  Destroy();
  // The strip already shows the two fields: their customize mode starts.
  if (row == kRowFields && before == kMapExtraTwoFields) SendToTopWindow(kMsgCustomizeFields);
  if (note) ShowMessageBox(GetUiMessage(*note), GetUiMessage(text::kInfo), nullptr, kNoteTimeout);
}

int MapCustomizeMenu::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalIdOf(message.type) == kListId &&
      gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    highlighted_ = uint16_t(message.parameter);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    Choose();
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
