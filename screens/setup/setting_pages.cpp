#include "screens/setup/setting_pages.h"

#include <iterator>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_paths.h"
#include "gis/job/job_file.h"
#include "gis/raw/raw_recording.h"
#include "gis/survey/survey_state.h"
#include "mapview/view/map_refresh_flags.h"
#include "mapview/view/map_scale_display.h"
#include "screens/setup/advanced_units_screen.h"
#include "ui/basic_screen.h"
#include "ui/message_box.h"

namespace ostrel {
namespace {

constexpr int kMsgBeeper = 247;
constexpr int kMsgNorthReference = 245;
constexpr int kMsgUnits = 285;
constexpr int kMsgTimeFormat = 243;
constexpr int kMsgStorage = 1050;
constexpr int kMsgCannotChangeWhileLogging = 1059;
constexpr int kMsgNoSdCard = 1055;
constexpr int kMsgLoggedToCard = 1075;
constexpr int kMsgLoggedInternally = 1076;
constexpr int kMsgError = 10;
constexpr int kMsgAttention = 32;
constexpr int kBoxUntilKey = 10000;
constexpr int32_t kStorageInternal = 0;
constexpr int32_t kStorageCard = 1;

// Raw data recorded, a survey occupation, an open job or a reference
// station: the storage must not change under them.
bool IsDataLogging() {
  return IsRawDataFileOpen() || IsOccupationActive() || IsJobOpen() || IsReferenceStationMode();
}

void ShowBox(gui::GuiWidget* owner, int text, int title) {
  ShowMessageBox(GetUiMessage(text), GetUiMessage(title), owner, kBoxUntilKey);
}

constexpr SettingRow kBeeperRows[] = {{115, BeeperPage::kOff}, {116, BeeperPage::kOn}};
constexpr SettingRow kNorthRows[] = {{375, NorthReferencePage::kTrue},
                                     {376, NorthReferencePage::kMagnetic},
                                     {377, NorthReferencePage::kMilsTrue},
                                     {378, NorthReferencePage::kMilsMagnetic}};
constexpr SettingRow kUnitsRows[] = {{897, UnitsPage::kMetric},           {896, UnitsPage::kMilesFeet},
                                     {895, UnitsPage::kMilesYards},       {894, UnitsPage::kMilesSurveyFeet},
                                     {893, UnitsPage::kNauticalYards},    {284, UnitsPage::kAdvanced}};
constexpr SettingRow kTimeRows[] = {
    {103, TimeFormatPage::kLocal24}, {104, TimeFormatPage::kLocalAmPm}, {102, TimeFormatPage::kUtc}};

constexpr SettingRow kStorageRows[] = {{1037, StoragePage::kInternal}, {1038, StoragePage::kCard}};

constexpr UnitSystem kUnitSystems[] = {
    {UnitsPage::kNauticalYards, 0, 0, 1, 1, 0, 0, 8},  {UnitsPage::kMilesFeet, 1, 1, 1, 1, 0, 0, 5},
    {UnitsPage::kMetric, 2, 2, 0, 0, 1, 1, 1},         {UnitsPage::kMilesYards, 3, 1, 1, 1, 0, 0, 5},
    {UnitsPage::kMilesSurveyFeet, 4, 1, 2, 2, 0, 0, 6},
};

constexpr int32_t kBeeperOff = 0;
constexpr int32_t kBeeperOn = 2;
constexpr int32_t kBeeperAll = 3;
constexpr int32_t kTrueNorth = 0;
constexpr int32_t kMagneticNorth = 1;
constexpr int32_t kMils = 1;
constexpr uint32_t kRefreshScale = 0x2000;
constexpr uint32_t kRefreshMap = 0x800;

}  // namespace

BeeperPage::BeeperPage() : SettingListPage(kMsgBeeper, kBeeperRows, int(std::size(kBeeperRows))) {
  const int32_t mode = ReadSetting(setting::BeeperMode);
  Preselect(mode == kBeeperOn || mode == kBeeperAll ? kOn : kOff);
}

bool BeeperPage::Apply(uint16_t id) {
  WriteSetting(setting::BeeperMode, id == kOn ? kBeeperOn : kBeeperOff);
  return true;
}

NorthReferencePage::NorthReferencePage()
    : SettingListPage(kMsgNorthReference, kNorthRows, int(std::size(kNorthRows))) {
  const bool mils = ReadSetting(setting::BearingUnit) == kMils;
  switch (ReadSetting(setting::NorthReference)) {
    case kTrueNorth: Preselect(mils ? kMilsTrue : kTrue); break;
    case kMagneticNorth: Preselect(mils ? kMilsMagnetic : kMagnetic); break;
    default: Preselect(kTrue); break;
  }
}

bool NorthReferencePage::Apply(uint16_t id) {
  WriteSetting(setting::BearingUnit, int32_t(id == kMilsTrue || id == kMilsMagnetic ? kMils : 0));
  WriteSetting(setting::NorthReference, id == kMagnetic || id == kMilsMagnetic ? kMagneticNorth : kTrueNorth);
  return true;
}

UnitsPage::UnitsPage() : SettingListPage(kMsgUnits, kUnitsRows, int(std::size(kUnitsRows))) {
  switch (ReadSetting(setting::DistanceUnits)) {
    case 0: Preselect(kNauticalYards); break;
    case 2: Preselect(kMetric); break;
    case 3: Preselect(kMilesYards); break;
    case 4: Preselect(kMilesSurveyFeet); break;
    default: Preselect(kMilesFeet); break;
  }
}

const UnitSystem* UnitsPage::SystemOf(uint16_t id) {
  for (const UnitSystem& system : kUnitSystems) {
    if (system.id == id) return &system;
  }
  return nullptr;
}

bool UnitsPage::Apply(uint16_t id) {
  const UnitSystem* system = SystemOf(id);
  if (id == kAdvanced) {
    Destroy();
    OpenScreen(new (std::nothrow) AdvancedUnitsScreen);
    return false;
  }
  if (!system) return true;
  WriteSetting(setting::DistanceUnits, system->distance);
  WriteSetting(setting::SpeedUnits, system->speed);
  WriteSetting(setting::ElevationUnits, system->elevation);
  WriteSetting(setting::AreaUnits, system->area);
  WriteSetting(setting::UnitsReserved1, system->reserved1);
  WriteSetting(setting::UnitsReserved2, system->reserved2);
  WriteSetting(setting::AreaUnit, system->areaUnit);
  kept_ = 0;
  ResetScaleDisplay();
  RequestMapRefresh(kRefreshScale);
  RequestMapRefresh(kRefreshMap);
  return true;
}

TimeFormatPage::TimeFormatPage() : SettingListPage(kMsgTimeFormat, kTimeRows, int(std::size(kTimeRows))) {
  switch (ReadSetting(setting::TimeFormat)) {
    case 0: Preselect(kLocal24); break;
    case 2: Preselect(kUtc); break;
    default: Preselect(kLocalAmPm); break;
  }
}

bool TimeFormatPage::Apply(uint16_t id) {
  WriteSetting(setting::TimeFormat, int32_t(id == kLocal24 ? 0 : id == kUtc ? 2 : 1));
  return true;
}

StoragePage::StoragePage() : SettingListPage(kMsgStorage, kStorageRows, int(std::size(kStorageRows))) {
  Preselect(ReadSetting(setting::DataStorage) == kStorageCard ? kCard : kInternal);
  opened_ = kept_;
}

bool StoragePage::Apply(uint16_t id) {
  if (id != opened_ && IsDataLogging()) {
    ShowBox(this, kMsgCannotChangeWhileLogging, kMsgError);
    return false;
  }
  int32_t value = kStorageInternal;
  if (id == kCard) {
    if (!StorageRootExists(kStorageRootCard)) {
      ShowBox(this, kMsgNoSdCard, kMsgError);
      return false;
    }
    ShowBox(this, kMsgLoggedToCard, kMsgAttention);
    value = kStorageCard;
  } else {
    ShowBox(this, kMsgLoggedInternally, kMsgAttention);
  }
  WriteSetting(setting::DataStorage, value);
  return true;
}

}  // namespace ostrel
