/*
 * Edits the map settings on two notebook pages that save at different times. The format page
 * writes a setting as soon as its drop-down signals a choice; the display page only gathers check
 * marks and writes them in Commit. Values read at opening tell both pages what has changed and
 * whether the map must redraw. Closing the screen runs Commit first and then saves the settings,
 * and the page's own destructor calls Commit again, which by then does nothing.
 */
#include "screens/setup/map_setup_screen.h"

#include <algorithm>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "gis/job/feature_visibility.h"
#include "gis/job/job_document.h"
#include "gis/job/job_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/render/layer_categories.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/screen/map_status.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_item.h"
#include "platform/gui/controls/gui_text_part.h"
#include "screens/nav/state/map_page_flags.h"
#include "mapview/view/map_category_list.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

constexpr uint16_t kNotebookStyle = 0x501;
constexpr uint16_t kMapSetupFieldStyle = gui::kStyleEnabled | gui::kFrameThin | gui::kJustifyLeft;
constexpr uint16_t kLabelStyle = gui::kFrameNone | gui::kJustifyLeft | gui::kStyleTransparent;
constexpr uint16_t kRowStyle = gui::kStyleEnabled | gui::kJustifyLeft | gui::kFrameNone;
constexpr int kFieldHeight = 31;
constexpr uint32_t kRedraw = kMapRefreshFull;
constexpr uint32_t kRedrawOverlays = kMapRefreshWaypoints;

// One line of a drop-down: its text and the number stored in the setting. The number is
// independent of the position, so rows may be reordered without changing what is stored.
struct ChoiceRow {
  TextId message;
  uint16_t value;
};
// Top to bottom as the user sees them.
constexpr ChoiceRow kOrientationRows[] = {{text::kNorthUp, 2}, {text::kCourseUp, 1}, {text::kTrackUp, 0}};
constexpr ChoiceRow kDetailRows[] = {
    {text::kHighest, 0}, {text::kHigh, 1}, {text::kMedium, 2}, {text::kLow, 3}, {text::kLowest, 4}};
constexpr ChoiceRow kUsageRows[] = {{text::kMarine, 1}, {text::kLand, 0}};
// These take the values 0 to 2; the distance rows added by the format page go on from 3.
constexpr ChoiceRow kTrackModeFixedRows[] = {{text::kTrackOff, 0}, {text::kTrackAuto, 1}, {text::kAutoDetailed, 2}};
constexpr int kTrackDistanceRows = text::kTrackDistancesNm.count;

void RequestRedraw() {
  RequestMapRefresh(kRedraw);
  RequestMapRefresh(kRedrawOverlays);
}

}  // namespace

// Unit 0 selects nautical miles, 2 kilometres and any other value miles. The step is clamped to
// the run, so one that is out of range gives the nearest end.
TextId TrackModeDistanceMessage(int32_t distanceUnits, int step) {
  const TextRun& run =
      distanceUnits == 0 ? text::kTrackDistancesNm : distanceUnits == 2 ? text::kTrackDistancesKm : text::kTrackDistancesMi;
  return run.At(std::clamp(step, 0, kTrackDistanceRows - 1)).value_or(run.first);
}

// ---- Format page ------------------------------------------------------------

MapFormatPage::MapFormatPage(const gui::GuiRect& rect)
    : gui::GuiWindow(rect, 0, gui::kFrameNone),
      openingDetail_(ReadSetting(setting::MapDetail)),
      openingOrientation_(ReadSetting(setting::MapOrientation)),
      openingUsage_(ReadSetting(setting::PrimaryUsage)) {
  std::vector<ChoiceRow> rows[4] = {
      {std::begin(kOrientationRows), std::end(kOrientationRows)},
      {std::begin(kDetailRows), std::end(kDetailRows)},
      {std::begin(kTrackModeFixedRows), std::end(kTrackModeFixedRows)},
      {std::begin(kUsageRows), std::end(kUsageRows)},
  };
  const int32_t units = ReadSetting(setting::DistanceUnits);
  for (int step = 0; step < kTrackDistanceRows; ++step) {
    // Step 0 is stored as 3, directly after the three fixed modes. The value means a step and not
    // a length, so the same number reads differently once the distance unit changes.
    rows[2].push_back({TrackModeDistanceMessage(units, step), uint16_t(3 + step)});
  }
  // These arrays, the rows above and the texts_ and choices_ members share the index f; a new
  // field needs an entry at the same place in each.
  const TextId labels[4] = {text::kOrientation, text::kDetail, text::kTrackMode, text::kPrimaryUsage};
  const uint16_t ids[4] = {kOrientationId, kDetailId, kTrackModeId, kUsageId};
  const uint16_t visible[4] = {3, 5, 6, 2};
  const int32_t values[4] = {openingOrientation_, openingDetail_, ReadSetting(setting::TrackMode), openingUsage_};
  const int left = client_.left + 9;
  const int right = client_.right - 16;
  // A label row keeps a clear pixel row above its ink, off the tab strip's
  // line and the field above (the double-byte glyphs fill their cells).
  const int labelHeight = gui::FontRowHeight(ListRowFont());
  int y = client_.top;
  for (int f = 0; f < 4; ++f) {
    // The field lists its table from last to first: the rows are stored
    // bottom to top so that they read top to bottom.
    for (auto row = rows[f].rbegin(); row != rows[f].rend(); ++row) texts_[f].push_back(GetUiMessage(row->message));
    // The choices point into texts_[f], so all its texts must be in place first: a later push_back
    // could move them. For the orientation, entry 0 is Track Up with value 0 and entry 2 is North
    // Up with value 2.
    for (size_t i = 0; i < rows[f].size(); ++i) {
      choices_[f].push_back({&texts_[f][i], rows[f][rows[f].size() - 1 - i].value});
    }
    // The field gets a bare pointer without a count, so the entry with a null text marks the end.
    // It has to be added before data() is taken, and the vector must not grow afterwards.
    choices_[f].push_back({nullptr, 0});
    Add(new gui::GuiPrompt(gui::GuiRect(left, y, right, y + labelHeight - 1), GetUiMessage(labels[f]), 0, kLabelStyle,
                           ListRowFont()),
        false);
    y += labelHeight + 2;
    Add(new DropDownField(gui::GuiRect(left, y, right, y + kFieldHeight - 1), choices_[f].data(), visible[f],
                          int16_t(values[f]), ids[f], kMapSetupFieldStyle),
        false);
    y += kFieldHeight + 2;
  }
}

// Null when no child has the id or the child is not a drop-down.
DropDownField* MapFormatPage::Field(uint16_t id) const { return dynamic_cast<DropDownField*>(Find(id, false)); }

// Stores the choice first and asks for a redraw afterwards, so that the drawing finds the new
// value. An unknown id is ignored.
void MapFormatPage::Choose(uint16_t id, int value) {
  switch (id) {
    case kOrientationId:
      WriteSetting(setting::MapOrientation, int32_t(value));
      // Done on every orientation choice, after the write, with the other panel settings read
      // afresh.
      ConfigureInfoPanelLayer(ReadSetting(setting::MapDataStripShown) != 0, ReadSetting(setting::MapPageExtra),
                              IsTopoLayerShown() != 0);
      if (value != openingOrientation_) RequestRedraw();
      return;
    case kDetailId:
      WriteSetting(setting::MapDetail, int32_t(value));
      if (value != openingDetail_) RequestRedraw();
      return;
    case kTrackModeId:
      WriteSetting(setting::TrackMode, int32_t(value));
      // The saved copy is kept equal to the active mode, so that both hold the user's latest
      // choice.
      WriteSetting(setting::SavedTrackMode, int32_t(value));
      return;
    case kUsageId: {
      // Only 0 and 1 are stored: any value other than 0 counts as 1.
      const int32_t usage = value == 0 ? 0 : 1;
      WriteSetting(setting::PrimaryUsage, usage);
      if (usage != openingUsage_) {
        // The style set is switched before the redraw is requested, so that the map is drawn in
        // the styles of the new usage.
        SelectLayerStyleSet(GetMapGroupCount(), usage);
        RequestRedraw();
      }
      return;
    }
    default:
      return;
  }
}

int MapFormatPage::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    const int id = gui::SignalIdOf(message.type);
    // The test takes the field ids as one range, so they must all lie between kOrientationId and
    // kUsageId. Other signals go to the base window.
    if (id >= kOrientationId && id <= kUsageId) {
      Choose(uint16_t(id), message.parameter);
      return 0;
    }
  }
  return gui::GuiWindow::Message(message);
}

// ---- Display page -----------------------------------------------------------

MapDisplayPage::MapDisplayPage(const gui::GuiRect& rect)
    : gui::GuiWindow(rect, 0, gui::kFrameNone),
      categories_(std::make_unique<MapCategoryList>()),
      openingTrackLines_(ReadSetting(setting::ShowTrackLines)),
      openingTopoLines_(ReadSetting(setting::ShowTopoLines)),
      openingWaypoints_(ReadSetting(setting::ShowMapInfo)),
      openingDepartDest_(ReadSetting(setting::ShowWaypointNames)),
      openingPosDest_(ReadSetting(setting::ShowWaypointIcons)) {
  // A snapshot of the category flags, against which Commit compares its edited copy.
  openingFlags_ = ReadSetting(setting::MapCategoryDisplayFlags);
  const gui::GuiRect area(client_.left, client_.top + 8, client_.right - 9, client_.bottom - 44);
  list_ = new gui::GuiVerticalList(area, kListId, gui::kFrameThin);
  list_->SetScrollMode(gui::kScrollAutoVertical);
  // Must be set, like list_, before the first AddBox call, which sizes its row from both.
  rowHeight_ = gui::FontHeight(ListRowFont()) + 4;
  // These two rows act as commands. They are text items and not check boxes, which is why SetAll
  // passes over them.
  for (TextId message : {text::kMarkAll, text::kClearAll}) {
    const uint16_t id = message == text::kMarkAll ? kMarkAllId : kClearAllId;
    if (auto* row = new (std::nothrow)
            gui::GuiTextItem(gui::GuiRect(0, 0, area.Width() - 1, rowHeight_ - 1), GetUiMessage(message), id, kRowStyle,
                             ListRowFont())) {
      list_->AddToEnd(row, false);
    }
  }
  // The names cross here: the box labelled as map info shows the page strip flag, while the
  // ShowMapInfo setting belongs to the waypoints box below. Commit writes them back by the same
  // pairing.
  AddBox(GetUiMessage(text::kShowMapInfo), kShowMapInfoId, MapPageStripShown() != 0);
  AddBox(GetUiMessage(text::kWaypoints), kWaypointsId, openingWaypoints_ != 0);
  AddBox(GetUiMessage(text::kTrackLines), kTrackLinesId, openingTrackLines_ != 0);
  // Without a topo layer there is no box; Commit then finds none and leaves the setting as it was.
  if (HasTopoLayer()) AddBox(GetUiMessage(text::kTopoLines), kTopoLinesId, openingTopoLines_ != 0);
  AddBox(GetUiMessage(text::kPosDest), kPosDestId, openingPosDest_ != 0);
  AddBox(GetUiMessage(text::kDepartDest), kDepartDestId, openingDepartDest_ != 0);
  {
    // Held while the feature types are read, so that the list cannot change between the count and
    // the last name.
    JobModelGuard lock;
    const JobDocument& document = GetJobDocument();
    for (uint16_t i = 0; i < document.featureTypes.Count(); ++i) {
      // A failed box is stored as null, so that the position in featureBoxes_ stays equal to the
      // feature type's index.
      featureBoxes_.push_back(
          AddBox(document.featureTypes[i]->name, uint16_t(kFirstFeatureTypeId + i), IsFeatureTypeVisible(i)));
    }
  }
  for (int k = 0; k < categories_->Count(); ++k) {
    const MapCategoryEntry& entry = categories_->Entry(k);
    // Categories that repeat an earlier name get no row of their own; they follow the first one of
    // that name in Commit.
    if (entry.duplicateOf != kUniqueCategoryName) continue;
    // Named as in the Find lists; the switches keep the map's order.
    const char* translated = UiMessageForEnglish(entry.name);
    categoryBoxes_.push_back(AddBox(translated != nullptr ? translated : entry.name, uint16_t(kFirstCategoryId + k),
                                    GetCategoryDisplayFlag(k, openingFlags_.data()) != 0));
    // Links a box back to its category, since skipped duplicates shift the numbering: if category
    // 2 of 4 is a duplicate, the positions are 0, 1 and 3.
    categoryPositions_.push_back(k);
  }
  list_->SetSelected(0);
  Add(list_, false);
}

// Covers a page that is destroyed without the screen having committed it.
MapDisplayPage::~MapDisplayPage() { Commit(); }

// Returns null when the allocation fails; callers keep the pointer and test it before use.
gui::GuiCheckBox* MapDisplayPage::AddBox(const char* text, uint16_t id, bool checked) {
  auto* box = new (std::nothrow) gui::GuiCheckBox(gui::GuiRect(0, 0, list_->ClientRect().Width() - 1, rowHeight_ - 1),
                                                  text, id, gui::kStyleEnabled | gui::kFrameNone, checked,
                                                  ListRowFont());
  if (box) list_->AddToEnd(box, false);
  return box;
}

// Finds the fixed and feature type boxes by id. Category ids are refused, as those boxes are
// reached through categoryBoxes_; command rows and unknown ids also give null.
gui::GuiCheckBox* MapDisplayPage::Box(uint16_t id) const {
  for (gui::GuiWidget* row : list_->Rows()) {
    if (row->Id() == id && id < kFirstCategoryId) return dynamic_cast<gui::GuiCheckBox*>(row);
  }
  return nullptr;
}

// Ticks or clears every check box in the list, categories and feature types included, within one
// display update. No setting is written until Commit.
void MapDisplayPage::SetAll(bool on) {
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (display) display->BeginUpdate();
  for (gui::GuiWidget* row : list_->Rows()) {
    if (auto* box = dynamic_cast<gui::GuiCheckBox*>(row)) box->SetChecked(on, true);
  }
  if (display) display->EndUpdate();
}

void MapDisplayPage::Commit() {
  if (committed_) return;
  // Set before any work, so that the later call from the destructor returns at once and cannot
  // write twice.
  committed_ = true;
  bool changed = false;
  auto writeByte = [&](uint16_t id, uint8_t opening, auto field) {
    gui::GuiCheckBox* box = Box(id);
    // A missing box or an unchanged value leaves the setting alone. The comparison is with 0 or 1,
    // so a stored 2 shows as ticked, counts as changed and is rewritten as 1.
    if (!box || uint8_t(box->IsChecked()) == opening) return;
    WriteSetting(field, uint8_t(box->IsChecked()));
    changed = true;
  };
  // Stored as a 32-bit value, so it cannot go through writeByte, which writes single bytes.
  if (gui::GuiCheckBox* box = Box(kTrackLinesId); box && int32_t(box->IsChecked()) != openingTrackLines_) {
    WriteSetting(setting::ShowTrackLines, int32_t(box->IsChecked()));
    changed = true;
  }
  writeByte(kDepartDestId, openingDepartDest_, setting::ShowWaypointNames);
  writeByte(kPosDestId, openingPosDest_, setting::ShowWaypointIcons);
  writeByte(kWaypointsId, openingWaypoints_, setting::ShowMapInfo);
  if (gui::GuiCheckBox* box = Box(kTopoLinesId); box && int32_t(box->IsChecked()) != openingTopoLines_) {
    WriteSetting(setting::ShowTopoLines, int32_t(box->IsChecked()));
    changed = true;
  }

  // The edits go into a copy, so that the whole set can be compared with the opening flags and
  // written once.
  std::array<uint8_t, 512> flags = openingFlags_;
  for (size_t b = 0; b < categoryBoxes_.size(); ++b) {
    if (categoryBoxes_[b]) SetCategoryDisplayFlag(categoryPositions_[b], flags.data(), categoryBoxes_[b]->IsChecked());
  }
  // Duplicates take over the flag of the first category with their name. This must follow the loop
  // above, or they would copy the flag from before the edit: if category 5 repeats category 2,
  // unticking 2 clears both.
  for (int k = 0; k < categories_->Count(); ++k) {
    const uint16_t first = categories_->Entry(k).duplicateOf;
    if (first == kUniqueCategoryName) continue;
    SetCategoryDisplayFlag(k, flags.data(), GetCategoryDisplayFlag(first, flags.data()) != 0);
  }
  if (flags != openingFlags_) {
    WriteSetting(setting::MapCategoryDisplayFlags, flags);
    categories_->ApplyDisplayFlags(flags.data());
    changed = true;
  }
  if (changed) RequestRedraw();

  {
    // Visibility is set for each feature type whether or not it changed, and changed is not
    // touched; the full refresh requested below covers it.
    JobModelGuard lock;
    for (size_t i = 0; i < featureBoxes_.size(); ++i) {
      if (featureBoxes_[i]) SetFeatureTypeVisible(int(i), featureBoxes_[i]->IsChecked() ? 1 : 0);
    }
  }
  RequestMapRefresh(kRedraw);

  gui::GuiCheckBox* info = Box(kShowMapInfoId);
  // Compared with the live flag and not with an opening value. The flag is updated first, then the
  // surface is cleared and the layout switched.
  if (info && uint8_t(info->IsChecked()) != MapPageStripShown()) {
    MapPageStripShown() = info->IsChecked() ? 1 : 0;
    ClearScreenSurface();
    if (info->IsChecked()) {
      // The layout call returns the refresh flags to request. The map top is reset and the trail
      // drawn only after the strip layout is in force.
      RequestMapRefresh(SetMapLayoutMode(kMapRefreshStripLayout));
      ResetMapTop();
      DrawTrackTrailLayer();
    } else {
      RequestMapRefresh(SetMapLayoutMode(kMapRefreshFullLayout));
    }
  }
}

int MapDisplayPage::Message(const gui::GuiMessage& message) {
  // ENTER works as a button press on the two command rows; on any other row the key goes on to the
  // base window.
  if (gui::IsKeyPressed(message, gui::kKeyEnter) && list_->Current()) {
    const uint16_t id = list_->Current()->Id();
    if (id == kMarkAllId || id == kClearAllId) {
      SetAll(id == kMarkAllId);
      return 0;
    }
  }
  return gui::GuiWindow::Message(message);
}

// ---- Screen ------------------------------------------------------------------

MapSetupScreen::MapSetupScreen() : BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameNone) {
  client_.top = int16_t(client_.top + 1);
  notebook_ = new gui::GuiNotebook(client_, 2, 0, kNotebookStyle, ListRowFont());
  notebook_->SetTabText(0, GetUiMessage(text::kFormat));
  notebook_->SetTabText(1, GetUiMessage(text::kDisplay));
  notebook_->SetTabTextColor(gui::kColorWhite);
  // Both pages get the area the notebook leaves for them, so it can be read only after the
  // notebook is built.
  const gui::GuiRect pageRect = notebook_->ClientRect();
  format_ = new MapFormatPage(pageRect);
  display_ = new MapDisplayPage(pageRect);
  notebook_->SetPage(0, format_);
  notebook_->SetPage(1, display_);
  notebook_->ShowPage(1);
  // The last call decides what the user sees first: the format page.
  notebook_->ShowPage(0);
  Add(notebook_, false);
}

MapSetupScreen::~MapSetupScreen() {
  // The display switches are written before the save, so that they reach
  // MEMORY.DAT with it.
  if (display_) display_->Commit();
  // This body runs before the base class destructor, so the display page's boxes can still be read
  // above.
  SaveMemoryDat(0);
}

int MapSetupScreen::Message(const gui::GuiMessage& message) { return BasicScreen::Message(message); }

void MapSetupScreen::Draw() {
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  // The whole screen is drawn inside one display update; without a display it is drawn with no
  // bracket around it.
  if (display) display->BeginUpdate();
  BasicScreen::Draw();
  if (display) display->EndUpdate();
}

}  // namespace ostrel
