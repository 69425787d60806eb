/*
 * Turns stored settings into list rows and back: the constructors map a stored value to a row id
 * for Preselect (the clear page, which has none, starts on a fixed row), and Apply gets the
 * confirmed id and writes the value. Apply returns true when the page is done; false leaves it
 * open after a refusal, or marks a page that sees to its own closing, as UnitsPage does for
 * Advanced and ClearMemoryPage through a queued key. The clearing itself runs in ClearMemory,
 * outside the pages, and its reset of the settings may end in a program restart.
 */
#include "screens/setup/setting_pages.h"

#include <array>
#include <iterator>
#include <string>
#include <new>

#include "comm/serial/serial_port_hub.h"
#include "frame/base/compare_no_case.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/device/memory_dat.h"
#include "frame/texts/text_ids.h"
#include "frame/window/program_quit.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_paths.h"
#include "gis/job/job_file.h"
#include "gis/raw/raw_recording.h"
#include "gis/survey/survey_state.h"
#include "navigation/state/store_reset.h"
#include "mapdb/containers/map_file_lists.h"
#include "mapview/screen/map_scrolling.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_zoom.h"
#include "navigation/guidance/backtrack.h"
#include "navigation/track/track_logging.h"
#include "platform/gui/base/gui_message_queue.h"
#include "mapview/screen/map_scale_display.h"
#include "screens/setup/advanced_units_screen.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

// Map names are compared over their first eight characters only and without case: NORTHSEA1 and
// northsea2 count as the same map, and then only a differing DetailMapChoice brings on the
// restart.
constexpr size_t kMapNameCompared = 8;
constexpr int32_t kStartWithoutSplash = 2;
constexpr int32_t kStorageInternal = 0;
constexpr int32_t kStorageCard = 1;

// Raw data recorded, a survey occupation, an open job or a reference
// station: the storage must not change under them.
bool IsDataLogging() {
  return IsRawDataFileOpen() || IsOccupationActive() || IsJobOpen() || IsReferenceStationMode();
}

void ShowBox(gui::GuiWidget* owner, TextId text, TextId title) {
  ShowMessageBox(GetUiMessage(text), GetUiMessage(title), owner, kBoxUntilKey);
}

constexpr SettingRow kBeeperRows[] = {{text::kAlarmOff, BeeperPage::kOff}, {text::kAlarmOn, BeeperPage::kOn}};
constexpr SettingRow kNorthRows[] = {{text::kTrue, NorthReferencePage::kTrue},
                                     {text::kMagnetic, NorthReferencePage::kMagnetic},
                                     {text::kMilsTrue, NorthReferencePage::kMilsTrue},
                                     {text::kMilsMagnetic, NorthReferencePage::kMilsMagnetic}};
constexpr SettingRow kUnitsRows[] = {{text::kKmMKphHectares, UnitsPage::kMetric},
                                     {text::kMiFeetMphAcres, UnitsPage::kMilesFeet},
                                     {text::kMiYdMphAcres, UnitsPage::kMilesYards},
                                     {text::kMiSvFtMphSvAcr, UnitsPage::kMilesSurveyFeet},
                                     {text::kNmYdKnotSqNm, UnitsPage::kNauticalYards},
                                     {text::kAdvanced, UnitsPage::kAdvanced}};
constexpr SettingRow kTimeRows[] = {
    {text::kLocal24Hrs, TimeFormatPage::kLocal24},
    {text::kLocalAmPm, TimeFormatPage::kLocalAmPm},
    {text::kUtc, TimeFormatPage::kUtc}};

constexpr SettingRow kStorageRows[] = {{text::kInternalMemory, StoragePage::kInternal},
                                       {text::kSdCard, StoragePage::kCard}};

constexpr SettingRow kClearRows[] = {{text::kMemoryTrackHistory, ClearMemoryPage::kTrackHistory},
                                     {text::kWptsRoutes, ClearMemoryPage::kWaypointsRoutes},
                                     {text::kMemoryRoutes, ClearMemoryPage::kRoutes},
                                     {text::kResetDefault, ClearMemoryPage::kResetDefault},
                                     {text::kAll, ClearMemoryPage::kAll}};

struct ClearQuestion {
  uint16_t id;
  TextId message;
};
// Each row of kClearRows needs its entry here: ClearMemoryPage::Apply gives up without clearing
// when an id has no question.
constexpr ClearQuestion kClearQuestions[] = {{ClearMemoryPage::kAll, text::kClearAllMemory},
                                             {ClearMemoryPage::kResetDefault, text::kResetSystemToDefault},
                                             {ClearMemoryPage::kRoutes, text::kClearRoutes},
                                             {ClearMemoryPage::kWaypointsRoutes, text::kClearWaypointsAndRoutes},
                                             {ClearMemoryPage::kTrackHistory, text::kClearTrackWillDisableBacktrack}};

// The ids must run without gaps from kFirstRow in the order of the baud codes, since BaudRatePage
// gets the code by subtraction: 57600 has id 6, so code 6 - 2 = 4. A new rate also means raising
// kBaudCodes.
constexpr SettingRow kBaudRows[] = {{text::k1200Baud, 2},  {text::k4800Baud, 3},  {text::k9600Baud, 4},
                                    {text::k19200Baud, 5}, {text::k57600Baud, 6}, {text::k115200Baud, 7}};
constexpr int kBaudCodes = 6;
constexpr int kFallbackBaudCode = 1;  // 4800
constexpr int16_t kBaudPagePort = 0;

// Columns follow UnitSystem: id, distance, speed, elevation, area, the two reserved fields, area
// unit. The distance value must differ in each entry, because the UnitsPage constructor finds the
// row from it alone; miles-feet and miles-yards differ in nothing else but the id (distance 1
// against 3).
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

}  // namespace

BeeperPage::BeeperPage() : SettingListPage(text::kBeeper, kBeeperRows, int(std::size(kBeeperRows))) {
  const int32_t mode = ReadSetting(setting::BeeperMode);
  Preselect(mode == kBeeperOn || mode == kBeeperAll ? kOn : kOff);
}

bool BeeperPage::Apply(uint16_t id) {
  WriteSetting(setting::BeeperMode, id == kOn ? kBeeperOn : kBeeperOff);
  return true;
}

// One row stands for two settings: NorthReference 1 with BearingUnit 1 selects Mils Magnetic, with
// another unit Magnetic. A NorthReference other than 0 or 1 falls back to True, whatever the
// bearing unit.
NorthReferencePage::NorthReferencePage()
    : SettingListPage(text::kNorthReference, kNorthRows, int(std::size(kNorthRows))) {
  const bool mils = ReadSetting(setting::BearingUnit) == kMils;
  switch (ReadSetting(setting::NorthReference)) {
    case kTrueNorth: Preselect(mils ? kMilsTrue : kTrue); break;
    case kMagneticNorth: Preselect(mils ? kMilsMagnetic : kMagnetic); break;
    default: Preselect(kTrue); break;
  }
}

// Both settings are written each time, so that half of an earlier pair cannot stay behind: going
// from Mils Magnetic to True writes 0 and 0.
bool NorthReferencePage::Apply(uint16_t id) {
  WriteSetting(setting::BearingUnit, int32_t(id == kMilsTrue || id == kMilsMagnetic ? kMils : 0));
  WriteSetting(setting::NorthReference, id == kMagnetic || id == kMilsMagnetic ? kMagneticNorth : kTrueNorth);
  return true;
}

// Only the distance field is looked at, so a mix of units shows the system that shares its
// distance unit. Distance 1 has no case of its own and reaches miles-feet through the default, as
// do unknown values.
UnitsPage::UnitsPage() : SettingListPage(text::kUnits, kUnitsRows, int(std::size(kUnitsRows))) {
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
  // Tested before the null check: SystemOf gives null for Advanced too, and the check below would
  // end the page without opening anything.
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
  RequestMapRefresh(kMapRefreshWaypoints);
  RequestMapRefresh(kMapRefreshFull);
  return true;
}

TimeFormatPage::TimeFormatPage() : SettingListPage(text::kTimeFormat, kTimeRows, int(std::size(kTimeRows))) {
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

StoragePage::StoragePage() : SettingListPage(text::kStorage, kStorageRows, int(std::size(kStorageRows))) {
  Preselect(ReadSetting(setting::DataStorage) == kStorageCard ? kCard : kInternal);
  // Has to follow Preselect, whose row it takes over from kept_; Apply compares with it to tell a
  // change from a plain confirmation.
  opened_ = kept_;
}

// The logging test comes first and only for a changed row; the card test runs even when the card
// was already chosen, so confirming it with the card's folder gone shows the error and leaves
// DataStorage untouched. The setting is written last, once no refusal can follow.
bool StoragePage::Apply(uint16_t id) {
  if (id != opened_ && IsDataLogging()) {
    ShowBox(this, text::kCannotChangeWhileLogging, text::kError);
    return false;
  }
  int32_t value = kStorageInternal;
  if (id == kCard) {
    if (!StorageRootExists(kStorageRootCard)) {
      ShowBox(this, text::kNoSdCard, text::kError);
      return false;
    }
    ShowBox(this, text::kLoggedToSdCard, text::kAttention);
    value = kStorageCard;
  } else {
    ShowBox(this, text::kLoggedToInternalMemory, text::kAttention);
  }
  WriteSetting(setting::DataStorage, value);
  return true;
}

ClearMemoryPage::ClearMemoryPage() : SettingListPage(text::kClearMemory, kClearRows, int(std::size(kClearRows))) {
  Preselect(kTrackHistory);
}

// Returns false even after clearing, since closing is left to the key queued at the end. A dialog
// that could not be allocated counts as No, so nothing is cleared without an explicit Yes.
bool ClearMemoryPage::Apply(uint16_t id) {
  std::optional<TextId> question;
  for (const ClearQuestion& q : kClearQuestions) {
    if (q.id == id) question = q.message;
  }
  if (!question) return false;
  auto* dialog = new (std::nothrow) YesNoDialog(GetUiMessage(*question), GetUiMessage(text::kWarning), this, 1);
  if (!dialog || dialog->Run() != kAnswerYes) return false;
  ClearMemory(this, id);
  // The page key closes this page and the setup menu on its way to the
  // navigation pages.
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) {
    queue->Push(gui::GuiMessage(gui::kMsgKeyDown, int16_t(gui::kKeyPage)));
  }
  return false;
}

BaudRatePage::BaudRatePage() : SettingListPage(text::kBaudRate, kBaudRows, int(std::size(kBaudRows))) {
  const int code = ReadSetting(setting::PcLinkPortSettings)[kPortBaudByte];
  // The stored byte is unsigned, so only the upper bound needs a test: code 4 gives row 6 (57600),
  // while 9 gives 2 + 1 = 3 (4800).
  Preselect(uint16_t(kFirstRow + (code < kBaudCodes ? code : kFallbackBaudCode)));
}

bool BaudRatePage::Apply(uint16_t id) {
  if (id < kFirstRow || id >= kFirstRow + kBaudCodes) return false;
  const uint8_t code = uint8_t(id - kFirstRow);
  // Only the baud byte changes; the other eleven bytes of the setting are kept.
  UpdateSetting(setting::PcLinkPortSettings, [code](std::array<uint8_t, 12>& ports) { ports[kPortBaudByte] = code; });
  SerialPortHub::SetBaud(kBaudPagePort, code);
  SerialPortHub::DiscardInputB(kBaudPagePort);
  return true;
}

namespace {

// Restores the factory settings while carrying a few values across, then brings the running
// program in line with them. The old values must be read before ResetSettingsToFactory, and the
// kept bytes written back after it but ahead of the SaveMemoryDat and restart. When the language
// changed, SetupMenuScreen notices it on regaining the focus and builds itself anew.
void ResetToDefaults() {
  const int32_t choice = ReadSetting(setting::DetailMapChoice);
  const std::string file = ReadSettingText(setting::DetailMapFile);
  const uint8_t initArea = ReadSetting(setting::InitAreaFlag);
  const uint8_t started = ReadSetting(setting::StartedFlag);
  const uint8_t kept = ReadSetting(setting::ResetKeptByte);
  ResetSettingsToFactory();
  WriteSetting(setting::ResetKeptByte, kept);
  WriteSetting(setting::InitAreaFlag, initArea);
  WriteSetting(setting::StartedFlag, started);
  if (GetDetailMapFileCount() > 1 &&
      (CompareNoCaseN(ReadSettingText(setting::DetailMapFile), file, kMapNameCompared) != 0 ||
       ReadSetting(setting::DetailMapChoice) != choice)) {
    // The factory map opens at the next start, without the splash screen.
    WriteSetting(setting::StartupMode, kStartWithoutSplash);
    SaveMemoryDat();
    QuitApplication(kRestartQuitCode);
  }
  // The live level is taken before the layout is set, and the zoom runs only when the level in the
  // settings differs from it; a setting of 0 or less is ignored.
  const int16_t level = GetZoomLevel();
  SetMapLayoutMode(ReadSetting(setting::MapDataStripShown) != 0 ? kMapRefreshStripLayout : kMapRefreshFullLayout);
  const int16_t wanted = ReadSetting(setting::MapZoomLevel);
  if (wanted != level && wanted > 0) {
    if (MapSet* set = CurrentMapSet()) set->ZoomToIndex(uint8_t(wanted));
  }
  // Texts and fonts follow the factory language at once, not only the
  // language number.
  SetCurrentLanguage(0);
  LoadUiMessages();
  ApplyLanguageFonts();
}

}  // namespace

void ClearMemory(gui::GuiWidget*, uint16_t id) {
  switch (id) {
    case ClearMemoryPage::kAll: ResetAllAndExit(); break;
    case ClearMemoryPage::kResetDefault: ResetToDefaults(); break;
    case ClearMemoryPage::kRoutes: ClearAllRoutes(); break;
    case ClearMemoryPage::kWaypointsRoutes: ClearAllWaypointsAndRoutes(); break;
    case ClearMemoryPage::kTrackHistory:
      track_log::ClearAndRedraw();
      // Backtrack follows the track just cleared, so it has to end with it.
      if (IsBacktrackRunning()) ClearBacktrack();
      break;
    default: break;
  }
  // Also reached for an unknown id, which clears nothing.
  RequestMapRefresh(kMapRefreshFull);
}

}  // namespace ostrel
