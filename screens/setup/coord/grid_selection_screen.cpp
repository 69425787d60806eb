/*
 * Walks the user from a format to a grid and on through that grid's value lists, writing each
 * choice to the settings as it is made. ENTER has one entry point, Message, which picks the step
 * from followUp_ and formatList_; highlighted_, kept up to date by selection signals, tells the
 * step which row was meant. Two settings copies carry the state: working_ follows the writes and
 * supplies the preselected values, while restore_ keeps what was stored at construction, so that
 * Cancel can write it back. A path ends in Finish, which compares the two copies for the datum
 * note before the window is destroyed.
 */
#include "screens/setup/coord/grid_selection_screen.h"

#include <iterator>
#include <new>
#include <string>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_table.h"
#include "navigation/format/grid_defaults.h"
#include "geodesy/grids/grid_format.h"
#include "geodesy/grids/grid_types.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/setup/coord/user_grid_wizard.h"
#include "screens/setup/base/setting_list_page.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/screen_focus.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

// Datum index written together with the USNG grid, once its precision has been chosen.
constexpr int16_t kNad83Datum = 2;
// Style value stored for USNG without asking; in the MGRS style list the same value belongs to the
// "-2" row.
constexpr int32_t kUsngStyle = 1;
// Length limits passed to CutText for the translated words, before a style suffix or a zone number
// is appended.
constexpr size_t kMgrsStyleNameChars = 13;
constexpr size_t kZoneWordChars = 15;

using FollowUp = GridSelectionScreen::FollowUp;

// What ENTER on a grid row leads to.
enum class Next : uint8_t { kNotation, kFinish, kPrecision, kGermanZone, kFrenchZone, kMgrsPrecision, kWizard };

// One row of the grid list and what choosing it does. ChooseGrid works from this table, so a grid
// that fits an existing Next step needs only a new row here.
struct GridRow {
  TextId message;
  uint16_t id;
  int32_t grid;
  int16_t datum;      // written with the grid; -1 none
  Next next;
  // Read only for Next::kPrecision rows; the zone grids leave it 0 and use the constants below.
  // Example: Swiss has 4, so the primary precision is word 4 and the secondary word 5.
  int nationalWord;   // the precision word of the primary format (+1: secondary)
};

// Top to bottom.
constexpr GridRow kGridRows[] = {
    {text::kLatLon, 44, grid_type::kLatLon, -1, Next::kNotation, 0},
    {text::kUtm, 43, grid_type::kUtm, -1, Next::kFinish, 0},
    {text::kOsgb, 12, grid_type::kOsgb, 31, Next::kPrecision, 0},
    {text::kIrish, 11, grid_type::kIrish, 41, Next::kPrecision, 2},
    {text::kSwiss, 10, grid_type::kSwiss, 66, Next::kPrecision, 4},
    {text::kSwedish, 9, grid_type::kSwedish, 60, Next::kPrecision, 16},
    {text::kFinnish, 8, grid_type::kFinnish, 44, Next::kPrecision, 14},
    {text::kGerman, 7, grid_type::kGerman, 29, Next::kGermanZone, 0},
    {text::kFrench, 6, grid_type::kFrench, 26, Next::kFrenchZone, 0},
    {text::kUsng, 5, grid_type::kUsng, -1, Next::kMgrsPrecision, 0},
    {text::kMgrs, 4, grid_type::kMgrs, -1, Next::kMgrsPrecision, 0},
    {text::kUserGrid, 3, grid_type::kUser, -1, Next::kWizard, 0},
};

// Gives null for an id outside the table, which ChooseGrid takes as nothing to do.
const GridRow* GridRowById(uint16_t id) {
  for (const GridRow& row : kGridRows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// The national words of the zone lists (primary format; the secondary's are
// two words further).
constexpr int kFrenchZoneWord = 6;
// Each zone word is followed by its precision word. For German the primary format has zone 10 and
// precision 11, the secondary zone 12 and precision 13; Finnish starts at 14.
constexpr int kGermanZoneWord = 10;

// Rows of the value lists: the UI message and the value written.
struct ValueRow {
  TextId message;
  int32_t value;
};
// The value is the number of the step, not the metres: 100 m is stored as 2.
constexpr ValueRow kPrecisionRows[] = {{text::k1Meter, 0}, {text::k10Meters, 1}, {text::k100Meters, 2}};
constexpr ValueRow kMgrsPrecisionRows[] = {
    {text::k1Meter, 0}, {text::k10Meters, 1}, {text::k100Meters, 2}, {text::k1000Meters, 3}, {text::k10000Meters, 4}};
constexpr ValueRow kNotationRows[] = {
    {text::kDegMinMm, lat_lon_notation::kMinutes2},
    {text::kDegMinMmm, lat_lon_notation::kMinutes3},
    {text::kDegMinSecSs, lat_lon_notation::kSeconds2},
    {text::kDegDdddd, lat_lon_notation::kDegrees5},
};
// Only the position in the array is stored, not the label: German zone "4" is stored as 2.
// Reordering or inserting labels would change the meaning of stored settings.
constexpr const char* kGermanZones[] = {"2", "3", "4", "5", "6"};
constexpr const char* kFrenchZones[] = {"I", "II", "III", "IV"};
constexpr const char* kMgrsStyleSuffixes[] = {"-1", "-2", "-3"};

// The value a list preselects when the stored value has no row.
int32_t DefaultValue(FollowUp kind) {
  // These values must have a row in the list of their kind, since OpenList looks for that row when
  // the stored value has none.
  switch (kind) {
    case FollowUp::kNotation: return lat_lon_notation::kMinutes2;
    case FollowUp::kMgrsStyle: return 2;
    default: return 0;
  }
}

// USNG counts as national although its table row has no datum, because choosing it sets a datum
// later, in ChooseFollowUpRow. MGRS leaves the datum alone and is not listed.
bool IsNationalGrid(int32_t grid) {
  switch (grid) {
    case grid_type::kFrench:
    case grid_type::kOsgb:
    case grid_type::kIrish:
    case grid_type::kSwiss:
    case grid_type::kSwedish:
    case grid_type::kFinnish:
    case grid_type::kGerman:
    case grid_type::kUsng:
      return true;
    default:
      return false;
  }
}

// The sum has to stay below 256, because highlighted_ keeps row ids in eight bits. The largest
// value offered by the MGRS precision list, 4, gives 104.
uint16_t RowId(int32_t value) { return uint16_t(GridSelectionScreen::kValueRowBase + value); }

// For rows whose text is put together at run time and so has no message id. If the row cannot be
// allocated the list simply lacks it.
void AddTextRow(gui::GuiVerticalList* list, const std::string& text, uint16_t id) {
  constexpr uint16_t kRowStyle = gui::kStyleEnabled | gui::kJustifyLeft | gui::kFrameNone;
  if (auto* row = new (std::nothrow) gui::GuiTextItem(0, 0, text.c_str(), id, kRowStyle, ListRowFont())) {
    list->AddToEnd(row, false);
  }
}

}  // namespace

GridSettingsCopy GridSettingsCopy::Read() {
  GridSettingsCopy copy;
  copy.datum[0] = ReadSetting(setting::PrimaryDatum);
  copy.datum[1] = ReadSetting(setting::SecondaryDatum);
  copy.grid[0] = ReadSetting(setting::PrimaryGridType);
  copy.grid[1] = ReadSetting(setting::SecondaryGridType);
  // The national words are read as one block of 18 * 4 = 72 bytes starting at the primary OSGB
  // precision, so their order in the settings must match the indexes used here.
  ReadSetting(setting::PrimaryOsgbPrecision.offset, copy.national.data(), sizeof copy.national);
  copy.mgrsPrecision[0] = ReadSetting(setting::PrimaryMgrsPrecision);
  copy.mgrsPrecision[1] = ReadSetting(setting::SecondaryMgrsPrecision);
  copy.mgrsStyle[0] = ReadSetting(setting::PrimaryMgrsStyle);
  copy.mgrsStyle[1] = ReadSetting(setting::SecondaryMgrsStyle);
  return copy;
}

// Must cover the same fields as Read. The lat/lon notation is in neither: choosing it closes the
// screen at once, so no later ESC has to undo it.
void GridSettingsCopy::Write() const {
  WriteSetting(setting::PrimaryDatum, datum[0]);
  WriteSetting(setting::SecondaryDatum, datum[1]);
  WriteSetting(setting::PrimaryGridType, grid[0]);
  WriteSetting(setting::SecondaryGridType, grid[1]);
  WriteSetting(national.data(), setting::PrimaryOsgbPrecision.offset, sizeof national);
  WriteSetting(setting::PrimaryMgrsPrecision, mgrsPrecision[0]);
  WriteSetting(setting::SecondaryMgrsPrecision, mgrsPrecision[1]);
  WriteSetting(setting::PrimaryMgrsStyle, mgrsStyle[0]);
  WriteSetting(setting::SecondaryMgrsStyle, mgrsStyle[1]);
}

GridSelectionScreen::GridSelectionScreen()
    : TitledListScreen(gui::kScreenRect, GetUiMessage(text::kCoordSystem), nullptr, false) {
  // Both copies are taken before anything is written, so restore_ holds the settings as the screen
  // found them.
  working_ = GridSettingsCopy::Read();
  restore_ = working_;
  formatList_ = MakeSettingList(client_, kFormatListId);
  AddSettingRow(formatList_, text::kPrimary, kPrimaryRow);
  AddSettingRow(formatList_, text::kSecondary, kSecondaryRow);
  formatList_->SetSelected(0);
  // Set by hand to match the selected first row, so that ENTER has a row to act on even if no
  // selection signal has come yet.
  highlighted_ = kPrimaryRow;
  Add(formatList_, false);
  // The grid list is filled now but not added; until ChooseFormat adds it, this object owns it and
  // the destructor frees it.
  gridList_ = MakeSettingList(client_, kGridListId);
  for (const GridRow& row : kGridRows) AddSettingRow(gridList_, row.message, row.id);
  gridList_->SetScrollMode(gui::kScrollAutoVertical);
}

GridSelectionScreen::~GridSelectionScreen() {
  // The grid list is not a child until a format is chosen.
  if (!gridListShown_) delete gridList_;
}

// A stored type without a row falls back to lat/lon (44) for the primary format and UTM (43) for
// the secondary.
uint16_t GridSelectionScreen::GridRowOf(int32_t grid, bool primary) {
  for (const GridRow& row : kGridRows) {
    if (row.grid == grid) return row.id;
  }
  return primary ? 44 : 43;
}

// Returns a reference into working_, so an assignment changes only the copy; the setting needs its
// own write. The index is not checked and must be 0 to 17.
int32_t& GridSelectionScreen::NationalValue(int index) { return working_.national[size_t(index)]; }

// Changes the copy and the stored setting together; restore_ is left as it is for Cancel.
void GridSelectionScreen::SetGrid(int32_t grid) {
  working_.grid[primary_ ? 0 : 1] = grid;
  WriteSetting(primary_ ? setting::PrimaryGridType : setting::SecondaryGridType, grid);
}

void GridSelectionScreen::SetDatum(int16_t datum) {
  working_.datum[primary_ ? 0 : 1] = datum;
  WriteSetting(primary_ ? setting::PrimaryDatum : setting::SecondaryDatum, datum);
}

// Also sets highlighted_, which may still hold a row id of a value list after ESC; without this
// the next ENTER would not match the selected grid.
void GridSelectionScreen::ShowGridList() {
  const uint16_t id = GridRowOf(working_.grid[primary_ ? 0 : 1], primary_);
  if (gui::GuiWidget* row = gridList_->Find(id)) gridList_->SetSelected(row);
  highlighted_ = uint8_t(id);
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) {
    if (gridList_->IsAttached()) desktop->SetFocus(gridList_);
  }
}

void GridSelectionScreen::ChooseFormat() {
  if (highlighted_ != kPrimaryRow && highlighted_ != kSecondaryRow) return;
  primary_ = highlighted_ == kPrimaryRow;
  Resize(gui::kScreenRect);
  formatList_->Destroy();
  // Message takes a non-null formatList_ to mean that the format is still being chosen, so
  // clearing it is what sends the next ENTER to ChooseGrid.
  formatList_ = nullptr;
  gridList_->Resize(client_);
  Add(gridList_, true);
  // From here the grid list is a child of the window, and the destructor must no longer delete it.
  gridListShown_ = true;
  ShowGridList();
}

// Builds the window and list for one value choice and makes it the current follow-up. Returns
// false only if the window cannot be allocated, and then no member has changed.
bool GridSelectionScreen::OpenList(FollowUp kind, const char* caption, int32_t stored) {
  auto* screen = new (std::nothrow) TitledListScreen(gui::kScreenRect, caption, this, false);
  if (!screen) return false;
  gui::GuiVerticalList* list = MakeSettingList(screen->ClientRect(), kFollowUpListId);
  const std::string zone = CutText(GetUiMessage(text::kZone), kZoneWordChars) + " ";
  switch (kind) {
    case FollowUp::kPrecision:
    case FollowUp::kGermanPrecision:
    case FollowUp::kFrenchPrecision:
      for (const ValueRow& row : kPrecisionRows) AddSettingRow(list, row.message, RowId(row.value));
      break;
    case FollowUp::kMgrsPrecision:
      for (const ValueRow& row : kMgrsPrecisionRows) AddSettingRow(list, row.message, RowId(row.value));
      break;
    case FollowUp::kNotation:
      for (const ValueRow& row : kNotationRows) AddSettingRow(list, row.message, RowId(row.value));
      break;
    case FollowUp::kGermanZone:
      for (int i = 0; i < int(std::size(kGermanZones)); ++i) AddTextRow(list, zone + kGermanZones[i], RowId(i));
      break;
    case FollowUp::kFrenchZone:
      for (int i = 0; i < int(std::size(kFrenchZones)); ++i) AddTextRow(list, zone + kFrenchZones[i], RowId(i));
      break;
    case FollowUp::kMgrsStyle: {
      const std::string mgrs = CutText(GetUiMessage(text::kMgrs), kMgrsStyleNameChars);
      for (int i = 0; i < int(std::size(kMgrsStyleSuffixes)); ++i) {
        AddTextRow(list, mgrs + kMgrsStyleSuffixes[i], RowId(i));
      }
      break;
    }
    case FollowUp::kNone:
      break;
  }
  // Example: a stored German zone of 7 looks for row 107, but the rows are 100 to 104, so the
  // default 0 selects row 100. With no row at all highlighted_ becomes 0, which ChooseFollowUpRow
  // ignores.
  gui::GuiWidget* row = list->Find(RowId(stored));
  if (!row) row = list->Find(RowId(DefaultValue(kind)));
  if (row) list->SetSelected(row);
  highlighted_ = row ? uint8_t(row->Id()) : 0;
  screen->Add(list, false);
  followScreen_ = screen;
  followList_ = list;
  followUp_ = kind;
  OpenScreen(screen);
  return true;
}

// Can be called with no list open. Resetting followUp_ matters as much as destroying the window,
// as it decides where ENTER goes.
void GridSelectionScreen::CloseFollowUp() {
  if (followScreen_) followScreen_->Destroy();
  followScreen_ = nullptr;
  followList_ = nullptr;
  followUp_ = FollowUp::kNone;
}

// Closes the current list before opening the next, so at most one follow-up window is tracked. If
// the new one cannot be opened, the focus goes to the top window instead.
void GridSelectionScreen::ReplaceList(FollowUp kind, const char* caption, int32_t stored, bool greyFirst) {
  if (greyFirst) {
    SetColor(kColorNormalBack, gui::kColorGray);
    Redraw();
  }
  CloseFollowUp();
  if (!OpenList(kind, caption, stored)) FocusTopWindow();
}

// The grid, and its datum if the row has one, are stored before any value list opens; ESC in such
// a list takes them back through Cancel.
void GridSelectionScreen::ChooseGrid() {
  const GridRow* row = GridRowById(highlighted_);
  if (!row) return;
  const int format = primary_ ? 0 : 1;
  SetGrid(row->grid);
  if (row->datum >= 0) SetDatum(row->datum);
  const char* name = GetUiMessage(row->message);
  switch (row->next) {
    case Next::kFinish:
      Finish();
      return;
    case Next::kNotation: {
      const int32_t stored = ReadSetting(primary_ ? setting::PrimaryLatLonFormat : setting::SecondaryLatLonFormat);
      ReplaceList(FollowUp::kNotation, GetUiMessage(text::kLatLon), stored, true);
      return;
    }
    case Next::kPrecision:
      // Remembered because five grids share this one list kind, and ChooseFollowUpRow needs to
      // know which word to write. Finnish for the secondary format gives 14 + 1 = 15.
      precisionIndex_ = row->nationalWord + format;
      precisionCaption_ = name;
      OpenList(FollowUp::kPrecision, name, NationalValue(precisionIndex_));
      return;
    case Next::kGermanZone:
      OpenList(FollowUp::kGermanZone, GetUiMessage(text::kGerman), NationalValue(kGermanZoneWord + 2 * format));
      return;
    case Next::kFrenchZone:
      OpenList(FollowUp::kFrenchZone, GetUiMessage(text::kFrench), NationalValue(kFrenchZoneWord + 2 * format));
      return;
    case Next::kMgrsPrecision:
      // USNG and MGRS share the precision list; this flag tells ChooseFollowUpRow which way to go
      // on afterwards.
      usng_ = row->grid == grid_type::kUsng;
      OpenList(FollowUp::kMgrsPrecision, GetUiMessage(usng_ ? text::kUsng : text::kMgrs), working_.mgrsPrecision[format]);
      return;
    case Next::kWizard:
      // The wizard is not tracked as a follow-up: followUp_ stays kNone and this screen remains
      // open beneath it.
      OpenScreen(new (std::nothrow) UserGridWizard(0, 0, int16_t(format)));
      return;
  }
}

// Stores the value of the highlighted row, then either opens the next list and returns, or breaks
// out to close the list and finish. Row 102, for example, stands for value 2.
void GridSelectionScreen::ChooseFollowUpRow() {
  if (highlighted_ < kValueRowBase) return;
  const int32_t value = highlighted_ - kValueRowBase;
  const int format = primary_ ? 0 : 1;
  auto writeNational = [this](int index, int32_t v) {
    NationalValue(index) = v;
    // Words are four bytes, so the primary German precision, word 11, lies 44 bytes after the
    // primary OSGB precision.
    WriteSetting(&v, uint32_t(setting::PrimaryOsgbPrecision.offset + 4 * index), sizeof v);
  };
  switch (followUp_) {
    case FollowUp::kPrecision:
      writeNational(precisionIndex_, value);
      break;
    case FollowUp::kGermanZone:
      writeNational(kGermanZoneWord + 2 * format, value);
      // OpenList overwrites highlighted_ for the new list; the zone is already safe in value and
      // written by then.
      ReplaceList(FollowUp::kGermanPrecision, GetUiMessage(text::kGerman), NationalValue(kGermanZoneWord + 2 * format + 1),
                  true);
      return;
    case FollowUp::kGermanPrecision:
      writeNational(kGermanZoneWord + 2 * format + 1, value);
      break;
    case FollowUp::kFrenchZone:
      writeNational(kFrenchZoneWord + 2 * format, value);
      ReplaceList(FollowUp::kFrenchPrecision, GetUiMessage(text::kFrench), NationalValue(kFrenchZoneWord + 2 * format + 1),
                  true);
      return;
    case FollowUp::kFrenchPrecision:
      writeNational(kFrenchZoneWord + 2 * format + 1, value);
      break;
    case FollowUp::kNotation:
      WriteSetting(primary_ ? setting::PrimaryLatLonFormat : setting::SecondaryLatLonFormat, value);
      break;
    case FollowUp::kMgrsPrecision:
      working_.mgrsPrecision[format] = value;
      WriteSetting(primary_ ? setting::PrimaryMgrsPrecision : setting::SecondaryMgrsPrecision, value);
      // Closed here because both ways on need it gone: USNG finishes, MGRS opens the style list.
      // The second CloseFollowUp on the USNG path finds nothing left to destroy.
      CloseFollowUp();
      if (usng_) {
        working_.mgrsStyle[format] = kUsngStyle;
        WriteSetting(primary_ ? setting::PrimaryMgrsStyle : setting::SecondaryMgrsStyle, kUsngStyle);
        SetDatum(kNad83Datum);
        break;
      }
      if (!OpenList(FollowUp::kMgrsStyle, GetUiMessage(text::kGridType), working_.mgrsStyle[format])) FocusTopWindow();
      return;
    case FollowUp::kMgrsStyle:
      working_.mgrsStyle[format] = value;
      WriteSetting(primary_ ? setting::PrimaryMgrsStyle : setting::SecondaryMgrsStyle, value);
      break;
    case FollowUp::kNone:
      return;
  }
  CloseFollowUp();
  Finish();
}

// Speaks up only when a national grid was replaced by one that is not. Going from OSGB to UTM,
// datum 31 stays set because the UTM row has no datum, and the note names both. Between national
// grids the new choice sets its own datum, so no note is needed.
void GridSelectionScreen::ShowDatumNote() {
  const int format = primary_ ? 0 : 1;
  const int32_t old = restore_.grid[format];
  const int32_t now = working_.grid[format];
  if (!IsNationalGrid(old) || IsNationalGrid(now)) return;
  GridDefaultRecord record{};
  GetGridDefaultPosition(now, primary_ ? kPrimaryFormatSelector : kSecondaryFormatSelector, record);
  char datum[kDatumNameLength] = {};
  if (!GetDatumName(datum, working_.datum[format])) return;
  // The name is appended as a C string below, so it must end inside its array even if it fills it.
  record.name[kGridNameBytes - 1] = '\0';
  std::string text = GetUiMessage(text::kYourGrid);
  text += record.name;
  text += GetUiMessage(text::kAndDatum);
  // Appended by length, so the name needs no terminator in its array.
  text.append(datum, kDatumNameLength);
  text += GetUiMessage(text::kFullStop);
  ShowMessageBox(text.c_str(), GetUiMessage(text::kNote), this, kBoxUntilKey);
}

// The note comes first because it reads both copies and uses this window as the parent of its box.
// Callers return straight after Finish.
void GridSelectionScreen::Finish() {
  ShowDatumNote();
  Destroy();
  FocusTopWindow();
}

void GridSelectionScreen::Cancel() {
  // The list that was left with ESC has destroyed itself.
  followScreen_ = nullptr;
  followList_ = nullptr;
  followUp_ = FollowUp::kNone;
  // Puts back the fields of both formats, not just the one being edited, then brings working_ in
  // line so the lists preselect the restored values.
  restore_.Write();
  working_ = restore_;
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) {
    if (desktop->TopWindow() == this && gridListShown_) ShowGridList();
  }
}

// Handles selection signals, the cancel message and ENTER, and passes the rest to the base class.
int GridSelectionScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    const int id = gui::SignalIdOf(message.type);
    // The value lists use the same id as the grid list (2), so this test lets their selections
    // through too.
    if (id == kFormatListId || id == kGridListId) {
      highlighted_ = uint8_t(message.parameter);
      return 0;
    }
  }
  if (message.type == kMsgListCancelled) {
    Cancel();
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    // The order matters: an open value list comes before the lists of this window, since the grid
    // list is still there beneath it.
    if (followUp_ != FollowUp::kNone) {
      ChooseFollowUpRow();
    } else if (formatList_) {
      ChooseFormat();
    } else {
      ChooseGrid();
    }
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
