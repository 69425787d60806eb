// The setup menu's one-list setting pages (see setting_list_page.h for what
// they share). Each preselects the row of its setting and writes it on ENTER:
//
// - BeeperPage: "Off" (2) / "On" (4); BeeperMode 2 or 3 shows On; writes 0
//   or 2.
// - NorthReferencePage: "True" (2), "Magnetic" (3), "Mils True" (4), "Mils
//   Magnetic" (5); writes BearingUnit (mils or degrees), then NorthReference.
// - UnitsPage: the five unit systems and "Advanced"; a system writes its
//   seven unit fields, resets the scale display and refreshes the map;
//   "Advanced" opens the advanced units screen instead.
// - TimeFormatPage: "Local 24 Hrs" (2), "Local AM/PM" (3), "UTC" (4);
//   writes TimeFormat 0, 1 or 2.
// - StoragePage: "Internal Memory" (2) / "SD Card" (3), DataStorage 1 shows
//   the card. A change while data logging runs (raw-data file, survey
//   occupation, open job, reference station) is refused; the card without
//   its folder shows "No SD card."; both keep the page open. Otherwise a box
//   names the storage chosen and DataStorage is written (1 card, 0 internal).
//   Confirming the storage already set skips the logging test.
// - ClearMemoryPage: "Track history" (8, always preselected), "Wpts/Routes"
//   (7), "Routes" (5), "Reset default" (4), "All" (3). ENTER asks the row's
//   question; on Yes ClearMemory runs and the page key 5 is posted, which
//   closes the page and the setup menu and lands on the navigation pages.
#pragma once
#include <cstdint>

#include "screens/setup/base/setting_list_page.h"

namespace ostrel {

class BeeperPage : public SettingListPage {
 public:
  static constexpr uint16_t kOff = 2;
  static constexpr uint16_t kOn = 4;
  BeeperPage();

 protected:
  bool Apply(uint16_t id) override;
};

class NorthReferencePage : public SettingListPage {
 public:
  static constexpr uint16_t kTrue = 2;
  static constexpr uint16_t kMagnetic = 3;
  static constexpr uint16_t kMilsTrue = 4;
  static constexpr uint16_t kMilsMagnetic = 5;
  NorthReferencePage();

 protected:
  bool Apply(uint16_t id) override;
};

// The seven fields one unit system writes, in the order they are written.
struct UnitSystem {
  uint16_t id;
  int32_t distance, speed, elevation, area, reserved1, reserved2, areaUnit;
};

class UnitsPage : public SettingListPage {
 public:
  static constexpr uint16_t kNauticalYards = 2;
  static constexpr uint16_t kMilesFeet = 3;
  static constexpr uint16_t kMetric = 4;
  static constexpr uint16_t kMilesYards = 5;
  static constexpr uint16_t kMilesSurveyFeet = 6;
  static constexpr uint16_t kAdvanced = 7;
  UnitsPage();

  // The system of a row id; null for "Advanced" and unknown ids.
  static const UnitSystem* SystemOf(uint16_t id);

 protected:
  bool Apply(uint16_t id) override;
};

class TimeFormatPage : public SettingListPage {
 public:
  static constexpr uint16_t kLocal24 = 2;
  static constexpr uint16_t kLocalAmPm = 3;
  static constexpr uint16_t kUtc = 4;
  TimeFormatPage();

 protected:
  bool Apply(uint16_t id) override;
};

class StoragePage : public SettingListPage {
 public:
  static constexpr uint16_t kInternal = 2;
  static constexpr uint16_t kCard = 3;
  StoragePage();

 protected:
  bool Apply(uint16_t id) override;

 private:
  uint16_t opened_;  // the row selected when the page opened
};

class ClearMemoryPage : public SettingListPage {
 public:
  static constexpr uint16_t kAll = 3;
  static constexpr uint16_t kResetDefault = 4;
  static constexpr uint16_t kRoutes = 5;
  static constexpr uint16_t kWaypointsRoutes = 7;
  static constexpr uint16_t kTrackHistory = 8;
  ClearMemoryPage();

 protected:
  bool Apply(uint16_t id) override;
};

// "1200 Baud" (2) ... "115200 Baud" (7): the baud code of port 0 (0 = 1200
// ... 5 = 115200, the ninth byte of PcLinkPortSettings) selects its row, a
// code out of range "4800 Baud". ENTER stores the row's code there, sets
// port 0 to it and drops the port's unread input of cursor B.
class BaudRatePage : public SettingListPage {
 public:
  static constexpr uint16_t kFirstRow = 2;  // 1200 baud, code 0
  static constexpr int kPortBaudByte = 8;
  BaudRatePage();

 protected:
  bool Apply(uint16_t id) override;
};

// Clears what the item id names:
// - All: every store back to its defaults, MEMORY.DAT deleted, restart;
// - Reset default: the factory settings, keeping ResetKeptByte,
//   InitAreaFlag and StartedFlag; when more than one detail map exists and
//   the factory map differs from the one chosen, a restart (StartupMode 2)
//   opens it; the map layout and zoom follow the settings, and the texts and
//   fonts are reloaded in the factory language;
// - Routes; Wpts/Routes: the stores;
// - Track history: the track log, and backtrack navigation when it runs.
// Ends with a map refresh. The page is not used.
void ClearMemory(gui::GuiWidget* page, uint16_t id);

}  // namespace ostrel
