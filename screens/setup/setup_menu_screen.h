// The setup menu: the hub of every setting page. A full-screen "Setup Menu"
// with one wrapping list (id 3) of fifteen rows, "Storage" selected at first.
// ENTER on a row opens its screen on top of the menu (the menu stays beneath
// and redraws when it gets the focus back) or runs its short action; the
// item ids that no row carries (7, 19, 23, 27, 29, 31) act the same when a
// caller hands them to Carry.
//
// kMsgSettingChanged (16391, after a language change) rebuilds the menu and
// the navigation page behind it in the new language. The destructor writes
// MEMORY.DAT, so however the menu closes the settings changed below it are
// kept. The caller adds the menu to the desktop.
#pragma once
#include <cstdint>

#include "platform/gui/gui_vertical_list.h"
#include "ui/titled_screen.h"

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

  gui::GuiVerticalList* List() const { return list_; }

 private:
  void AskResetTrip();
  static void Rebuild(SetupMenuScreen* menu);

  gui::GuiVerticalList* list_ = nullptr;
};

}  // namespace ostrel
