/*
 * Drives a two-level unit menu from one table: the constructor makes a row for each kind, and
 * Enter turns the selected row's id back into its table entry. The two lists take turns in the
 * client area. The kind list is detached and later put back with its rows, while a unit list is
 * built for each visit and destroyed on the way back. A non-null units_ marks the unit level for
 * both Enter and Message, so it must be cleared together with its list.
 */
#include "screens/setup/advanced_units_screen.h"

#include <iterator>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/device/map_refresh_flags.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/setup/base/setting_list_page.h"

namespace ostrel {
namespace {

constexpr uint8_t kKindScrollMode = 0x8A;
constexpr uint16_t kUnitListId = 2;
constexpr uint16_t kSpeedListId = 3;

struct UnitRow {
  TextId message;
  uint16_t id;
  // The number kept in the setting, which is tied neither to the row order nor to the id:
  // kNautMilesYd is the last of its five rows, has id 14 and stores 0.
  int32_t value;
};

constexpr UnitRow kDistanceRows[] = {{text::kKilometersM, 10, 2},
                                     {text::kMilesFt, 13, 1},
                                     {text::kMilesYd, 11, 3},
                                     {text::kMilesSrvFt, 12, 4},
                                     {text::kNautMilesYd, 14, 0}};
constexpr UnitRow kSpeedRows[] = {{text::kKph, 16, 2}, {text::kMph, 17, 1}, {text::kKnots, 18, 0}};
constexpr UnitRow kElevationRows[] = {{text::kMeters, 20, 0}, {text::kFeet, 22, 1}, {text::kSrvFeet, 21, 2}};
constexpr UnitRow kBearingRows[] = {{text::kMils, 24, 1}, {text::kUnitsDegrees, 25, 0}};
constexpr UnitRow kAreaRows[] = {{text::kHectares, 34, 1},     {text::kSqKilometers, 35, 2},
                                 {text::kSqMeters, 33, 0},     {text::kAcres, 38, 5},
                                 {text::kSqFeet, 36, 3},       {text::kSurveyAcres, 39, 6},
                                 {text::kSqSurveyFeet, 37, 4}, {text::kSqMiles, 40, 7},
                                 {text::kSqNautMiles, 41, 8}};

struct UnitKind {
  TextId message;
  uint16_t id;
  uint16_t listId;
  const UnitRow* rows;
  int count;
  Setting<int32_t> field;         // read to preselect, written last
  const Setting<int32_t>* first;  // written before it with the same value, or null
};

// Elevation names AreaUnits as its companion, which is a different setting from the AreaUnit that
// the Area kind writes.
constexpr UnitKind kKinds[] = {
    {text::kDistance, AdvancedUnitsScreen::kDistance, kUnitListId, kDistanceRows, int(std::size(kDistanceRows)),
     setting::DistanceUnits, nullptr},
    {text::kFieldSpeed, AdvancedUnitsScreen::kSpeed, kSpeedListId, kSpeedRows, int(std::size(kSpeedRows)),
     setting::SpeedUnits, nullptr},
    {text::kElevation, AdvancedUnitsScreen::kElevation, kUnitListId, kElevationRows, int(std::size(kElevationRows)),
     setting::ElevationUnits, &setting::AreaUnits},
    {text::kBearing, AdvancedUnitsScreen::kBearing, kUnitListId, kBearingRows, int(std::size(kBearingRows)),
     setting::BearingUnit, nullptr},
    {text::kUnitsArea, AdvancedUnitsScreen::kArea, kUnitListId, kAreaRows, int(std::size(kAreaRows)), setting::AreaUnit,
     nullptr},
};

const UnitKind* KindOf(uint16_t id) {
  for (const UnitKind& kind : kKinds) {
    if (kind.id == id) return &kind;
  }
  return nullptr;
}

// The list that takes the other's place takes the keys too.
void FocusList(gui::GuiVerticalList* list) {
  // Only an attached list gets the focus, so callers add the list first.
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (desktop && list->IsAttached()) desktop->SetFocus(list);
}

}  // namespace

AdvancedUnitsScreen::AdvancedUnitsScreen() : TitledListScreen(gui::kScreenRect, GetUiMessage(text::kUnits), nullptr, true) {
  kinds_ = MakeSettingList(client_, kKindListId);
  kinds_->SetScrollMode(kKindScrollMode);
  for (const UnitKind& kind : kKinds) AddSettingRow(kinds_, kind.message, kind.id);
  kinds_->SetSelected(0);
  Add(kinds_, false);
}

// The kind list is off the screen while a unit list shows.
AdvancedUnitsScreen::~AdvancedUnitsScreen() {
  // A list that still has this screen as its parent is left alone; the delete is for one detached
  // by Enter when the screen goes away during a unit list.
  if (kinds_ && kinds_->Parent() != this) delete kinds_;
}

void AdvancedUnitsScreen::BackToKinds(bool nextKind) {
  units_->Destroy();
  units_ = nullptr;
  if (nextKind) {
    const int count = kinds_->RowCount();
    // Wraps from the last kind to the first: with five rows, index 4 gives (4 + 1) % 5 = 0. The
    // count test keeps the remainder from dividing by zero.
    if (count > 0) kinds_->SetSelected((kinds_->CurrentIndex() + 1) % count);
  }
  Add(kinds_, true);
  FocusList(kinds_);
}

void AdvancedUnitsScreen::Enter() {
  RequestMapRefresh(kMapRefreshWaypoints);
  RequestMapRefresh(kMapRefreshFull);
  if (units_) {
    const UnitKind* kind = KindOf(kind_);
    const gui::GuiWidget* row = units_->Current();
    // Matches the current row's id to its table entry. For Elevation with the kFeet row, id 22
    // gives 1, written to AreaUnits and then to ElevationUnits. A missing kind or row writes
    // nothing, yet the kind list still comes back.
    for (int i = 0; kind && row && i < kind->count; ++i) {
      if (kind->rows[i].id != row->Id()) continue;
      if (kind->first) WriteSetting(*kind->first, kind->rows[i].value);
      WriteSetting(kind->field, kind->rows[i].value);
    }
    BackToKinds(true);
    return;
  }
  const gui::GuiWidget* chosen = kinds_->Current();
  const UnitKind* kind = chosen ? KindOf(chosen->Id()) : nullptr;
  if (!kind) return;
  auto* list = MakeSettingList(client_, kind->listId);
  if (!list) return;
  const int32_t stored = ReadSetting(kind->field);
  for (int i = 0; i < kind->count; ++i) AddSettingRow(list, kind->rows[i].message, kind->rows[i].id);
  // Translates the stored value to a row id, since that is what Find takes: a DistanceUnits of 3
  // selects id 11. This has to follow the loop that adds the rows.
  for (int i = 0; i < kind->count; ++i) {
    if (kind->rows[i].value != stored) continue;
    if (gui::GuiWidget* row = list->Find(kind->rows[i].id)) list->SetSelected(row);
  }
  // The next ENTER looks the kind up by this id, to know which setting the chosen unit belongs to.
  kind_ = kind->id;
  units_ = list;
  Remove(kinds_, true);
  Add(units_, true);
  FocusList(units_);
}

int AdvancedUnitsScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    Enter();
    return 0;
  }
  // ESC is caught only while units show; at the kind level it falls through to the base class.
  if (units_ && gui::IsKeyPressed(message, gui::kKeyEsc)) {
    BackToKinds(false);
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
