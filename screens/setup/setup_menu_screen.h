// The setup menu: the hub of every setting page. A full-screen "Setup Menu"
// with one wrapping list (id 3) of nineteen rows, "Storage" selected at
// first: the fifteen setting rows from Storage to Language, then Baud Rate,
// Elev Mode, Region and Contrast; the list scrolls with the highlight.
// ENTER on a row opens its screen on top of the menu (the menu stays beneath
// and redraws when it gets the focus back) or runs its short action; the
// device utilities (items 29 and 31) have no row and act the same when a
// caller hands them to Carry.
//
// Items 29 and 31 start the device utilities "Brivel.exe" (display contrast)
// and "Quastor.exe" (Bluetooth manager), the commands the registry names for
// them. The menu never waits for a utility: a kit timer of the menu polls it,
// so the periodic tick, alarms and the power-off countdown go on while it
// runs; until it has ended no key, tap or item makes the menu act or close,
// and then the menu redraws. A utility that cannot start does nothing.
//
// kMsgSettingChanged (16391, after a language change) rebuilds the menu and
// the navigation page behind it in the new language; every other window
// beneath the menu closes with them. A menu that gets the focus back in
// another language than it was made in (Clear Memory's "Reset default"
// went back to English) rebuilds itself the same way instead of drawing.
// The destructor writes MEMORY.DAT, so however the menu closes the settings
// changed below it are kept. The caller adds the menu to the desktop.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/gui/windows/gui_vertical_list.h"
#include "platform/win/processes.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

class SetupMenuScreen : public TitledScreen {
 public:
  static constexpr uint16_t kListId = 3;
  // Item ids.
  static constexpr uint16_t kLanguageItem = 5;
  static constexpr uint16_t kSimulateItem = 6;
  static constexpr uint16_t kBaudRateItem = 7;
  static constexpr uint16_t kClearMemoryItem = 9;
  static constexpr uint16_t kResetTripItem = 10;
  static constexpr uint16_t kBeeperItem = 13;
  static constexpr uint16_t kNorthReferenceItem = 16;
  static constexpr uint16_t kUnitsItem = 17;
  static constexpr uint16_t kTimeFormatItem = 18;
  static constexpr uint16_t kElevModeItem = 19;
  static constexpr uint16_t kMapDatumItem = 20;
  static constexpr uint16_t kCoordSystemItem = 21;
  static constexpr uint16_t kNavScreensItem = 22;
  static constexpr uint16_t kRegionItem = 23;
  static constexpr uint16_t kMapSetupItem = 25;
  static constexpr uint16_t kSelectMapItem = 26;
  static constexpr uint16_t kContrastItem = 27;
  static constexpr uint16_t kContrastUtilityItem = 29;
  static constexpr uint16_t kBluetoothUtilityItem = 31;
  static constexpr uint16_t kStorageItem = 32;
  static constexpr uint16_t kAlarmsItem = 33;

  SetupMenuScreen();
  ~SetupMenuScreen() override;
  int Message(const gui::GuiMessage& message) override;

  // Acts on an item id as ENTER on its row does; an unknown id does nothing.
  void Carry(uint16_t item);

  // Starts the utility of this file name and polls it every kUtilityPollTicks
  // kit ticks; nothing when one already runs or it cannot start.
  void RunDeviceUtility(const char* fileName);
  // The running utility, or null.
  const win::DeviceProcess* Utility() const { return utility_.get(); }

  gui::GuiVerticalList* List() const { return list_; }

  static constexpr uint16_t kUtilityTimer = 1;
  static constexpr uint32_t kUtilityPollTicks = 4;  // 200 ms

 private:
  void AskResetTrip();
  // True when the message is the utility's poll or input ignored while it
  // runs; a poll that finds it ended redraws the menu.
  bool HandleWhileUtilityRuns(const gui::GuiMessage& message);
  static void Rebuild(SetupMenuScreen* menu);

  gui::GuiVerticalList* list_ = nullptr;
  std::unique_ptr<win::DeviceProcess> utility_;
  // The language the menu was made in.
  int language_;
};

}  // namespace ostrel
