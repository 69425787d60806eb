#include "screens/setup/setup_menu_screen.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "frame/texts/text_ids.h"
#include "screens/common/screen_messages.h"
#include "screens/setup/language_screen.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/device/memory_dat.h"
#include "mapdb/containers/map_file_lists.h"
#include "navigation/track/fix_pipeline.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "screens/nav/alarms/alarms_setup_screen.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/setup/contrast_screen.h"
#include "screens/setup/coord/coord_system_screen.h"
#include "screens/setup/elev_mode_screen.h"
#include "screens/setup/coord/grid_selection_screen.h"
#include "screens/setup/maps/map_selection_screen.h"
#include "screens/setup/map_setup_screen.h"
#include "screens/setup/nav_screens_page.h"
#include "screens/setup/base/setting_list_page.h"
#include "screens/setup/setting_pages.h"
#include "screens/setup/simulate_screen.h"
#include "ui/base/program_messages.h"
#include "ui/region/region_screen.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

constexpr uint16_t kListStyle = gui::kStyleWrapAround | gui::kFrameSunk;                  // 0x2008

struct MenuRow {
  TextId message;
  uint16_t item;
};

// Top to bottom.
constexpr MenuRow kRows[] = {
    {text::kStorage, SetupMenuScreen::kStorageItem},
    {text::kSelectMap, SetupMenuScreen::kSelectMapItem},
    {text::kMapSetup, SetupMenuScreen::kMapSetupItem},
    {text::kNavScreens, SetupMenuScreen::kNavScreensItem},
    {text::kCoordSystem, SetupMenuScreen::kCoordSystemItem},
    {text::kMapDatum, SetupMenuScreen::kMapDatumItem},
    {text::kTimeFormat, SetupMenuScreen::kTimeFormatItem},
    {text::kUnits, SetupMenuScreen::kUnitsItem},
    {text::kAlarms, SetupMenuScreen::kAlarmsItem},
    {text::kNorthReference, SetupMenuScreen::kNorthReferenceItem},
    {text::kBeeper, SetupMenuScreen::kBeeperItem},
    {text::kResetTrip, SetupMenuScreen::kResetTripItem},
    {text::kClearMemory, SetupMenuScreen::kClearMemoryItem},
    {text::kSimulate, SetupMenuScreen::kSimulateItem},
    {text::kLanguage, SetupMenuScreen::kLanguageItem},
    // Below the first fifteen, so that these keep their places.
    {text::kBaudRate, SetupMenuScreen::kBaudRateItem},
    {text::kElevMode, SetupMenuScreen::kElevModeItem},
    {text::kRegion, SetupMenuScreen::kRegionItem},
    {text::kContrast, SetupMenuScreen::kContrastItem},
};

}  // namespace

SetupMenuScreen::SetupMenuScreen() : TitledScreen(GetUiMessage(text::kSetupMenu), true), language_(CurrentLanguage()) {
  list_ = new gui::GuiVerticalList(client_, kListId, kListStyle);
  for (const MenuRow& row : kRows) AddSettingRow(list_, row.message, row.item);
  // More rows than the screen holds: the list scrolls and its bar shows it.
  list_->SetScrollMode(gui::kScrollAutoVertical);
  Add(list_, false);
  list_->SetSelected(0);
}

SetupMenuScreen::~SetupMenuScreen() { SaveMemoryDat(); }

void SetupMenuScreen::AskResetTrip() {
  auto* question = new (std::nothrow)
      YesNoDialog(GetUiMessage(text::kResetTripTo000), GetUiMessage(text::kWarning), this, 1);
  if (!question || question->Run() != kAnswerYes) return;
  ResetTripOdometer();
  ResetTripComputer();
}

void SetupMenuScreen::Carry(uint16_t item) {
  if (utility_) return;
  switch (item) {
    case kStorageItem: OpenScreen(new (std::nothrow) StoragePage); return;
    case kSelectMapItem:
      ScanDetailMapFiles();
      ScanBaseMapFiles();
      OpenScreen(new (std::nothrow) MapSelectionScreen(0, 0));
      return;
    case kMapSetupItem: OpenScreen(new (std::nothrow) MapSetupScreen); return;
    case kNavScreensItem: OpenScreen(new (std::nothrow) NavScreensPage); return;
    case kCoordSystemItem: OpenScreen(new (std::nothrow) GridSelectionScreen); return;
    case kMapDatumItem: OpenScreen(new (std::nothrow) CoordSystemScreen); return;
    case kTimeFormatItem: OpenScreen(new (std::nothrow) TimeFormatPage); return;
    case kUnitsItem: OpenScreen(new (std::nothrow) UnitsPage); return;
    case kAlarmsItem: OpenScreen(new (std::nothrow) AlarmsSetupScreen); return;
    case kNorthReferenceItem: OpenScreen(new (std::nothrow) NorthReferencePage); return;
    case kBeeperItem: OpenScreen(new (std::nothrow) BeeperPage); return;
    case kResetTripItem: AskResetTrip(); return;
    case kClearMemoryItem: OpenScreen(new (std::nothrow) ClearMemoryPage); return;
    case kSimulateItem: OpenScreen(new (std::nothrow) SimulateScreen); return;
    case kLanguageItem: OpenScreen(new (std::nothrow) LanguageScreen(false)); return;
    case kBaudRateItem: OpenScreen(new (std::nothrow) BaudRatePage); return;
    case kElevModeItem: OpenScreen(new (std::nothrow) ElevModeScreen); return;
    case kRegionItem: OpenScreen(new (std::nothrow) RegionScreen(this)); return;
    case kContrastItem: OpenScreen(new (std::nothrow) ContrastScreen); return;
    case kContrastUtilityItem: RunDeviceUtility("Brivel.exe"); return;
    case kBluetoothUtilityItem: RunDeviceUtility("Quastor.exe"); return;
    default: return;
  }
}

void SetupMenuScreen::RunDeviceUtility(const char* fileName) {
  gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance();
  if (utility_ || !queue) return;
  auto process = std::make_unique<win::DeviceProcess>();
  if (!process->Start(fileName)) return;
  utility_ = std::move(process);
  queue->SetTimer(this, kUtilityTimer, kUtilityPollTicks, kUtilityPollTicks);
}

bool SetupMenuScreen::HandleWhileUtilityRuns(const gui::GuiMessage& message) {
  if (!utility_) return false;
  if (message.type == gui::kMsgPeriodic && message.target == this && message.parameter == kUtilityTimer) {
    if (!utility_->Poll()) return true;
    utility_.reset();
    if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->KillTimer(this, kUtilityTimer);
    Invalidate();
    Redraw();
    return true;
  }
  switch (message.type) {
    case gui::kMsgKeyDown:
    case gui::kMsgKeyUp:
    case kMsgSettingChanged:
      return true;
    default:
      return gui::IsSignalType(message.type);
  }
}

// The menu and the page behind it are made anew, so that both show the
// language just chosen. Every other window beneath the menu (the Find lists
// and search, a data-collection screen, the map position screen the menu
// was opened from) closes with them, top first, so that no screen is left
// in the old language: the user lands in the new menu above the new page.
// The windows leave the desktop bottom first, the one holding the focus
// (the menu) last, when none is left to take the focus over: none of them
// is told it gains a focus that it is about to lose, and none draws again
// (its focus colours) in the new language's texts and fonts what it was
// made with. The windows are only destroyed (deleted later by the desktop),
// so the caller's frame stays valid.
void SetupMenuScreen::Rebuild(SetupMenuScreen* menu) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  std::vector<gui::GuiWidget*> windows = desktop->Children();  // top first
  if (std::find(windows.begin(), windows.end(), menu) == windows.end()) windows.insert(windows.begin(), menu);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->Parent() == desktop && !(*it)->Contains(desktop->Focus())) desktop->Remove(*it, false);
  }
  for (gui::GuiWidget* window : windows) {
    if (window->Parent() == desktop) desktop->Remove(window, false);
  }
  for (gui::GuiWidget* window : windows) window->Destroy();
  OpenScreen(new (std::nothrow) SetupMenuScreen);
  OpenCurrentNavigationPageFromSetup();
}

int SetupMenuScreen::Message(const gui::GuiMessage& message) {
  if (HandleWhileUtilityRuns(message)) return 0;
  if (message.type == gui::kMsgFocusGained) {
    // The language changed under the menu (Clear Memory's "Reset default"):
    // drawn again, its texts would show in the new language's fonts. It is
    // made anew instead, and the page key that follows the reset goes on
    // from the new menu.
    if (language_ != CurrentLanguage()) {
      Rebuild(this);
      return 0;
    }
    Invalidate();
    Redraw();
    return TitledScreen::Message(message);
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    if (gui::GuiWidget* row = list_->Current()) Carry(row->Id());
    return 0;
  }
  if (message.type == kMsgSettingChanged) {
    Rebuild(this);
    return 0;
  }
  if (message.type == gui::SignalType(kListId, gui::kSignalSelect)) return 0;
  return TitledScreen::Message(message);
}

}  // namespace ostrel
