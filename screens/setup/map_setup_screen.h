// The map setup notebook. "Format": map orientation, detail, track mode and
// primary usage as drop-down fields, written when chosen, with the map
// redraws they need. "Display": one check box per map content (waypoints,
// track, topographic lines, the two goto lines, the map page's data strip),
// per feature type of the open job and per map category (a name several map
// groups share shows once), plus "Mark All" and "Clear All"; the switches are
// written when the screen closes, and reach MEMORY.DAT in the same closing
// (the page writes first, then the screen saves).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/texts/text_id.h"
#include "platform/gui/controls/gui_check_box.h"
#include "platform/gui/windows/gui_notebook.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "platform/gui/core/gui_window.h"
#include "ui/screen/basic_screen.h"
#include "ui/widgets/drop_down_field.h"

namespace ostrel {

class MapCategoryList;

// The seven track-mode distance rows' UI messages for a DistanceUnits value.
TextId TrackModeDistanceMessage(int32_t distanceUnits, int step);

class MapFormatPage : public gui::GuiWindow {
 public:
  static constexpr uint16_t kOrientationId = 2;
  static constexpr uint16_t kDetailId = 3;
  static constexpr uint16_t kTrackModeId = 4;
  static constexpr uint16_t kUsageId = 5;

  explicit MapFormatPage(const gui::GuiRect& rect);
  int Message(const gui::GuiMessage& message) override;
  DropDownField* Field(uint16_t id) const;

 private:
  void Choose(uint16_t id, int value);

  int32_t openingDetail_;
  int32_t openingOrientation_;
  int32_t openingUsage_;
  // Texts of the choice rows (the table entries point at them), by field.
  std::vector<const char*> texts_[4];
  std::vector<DropDownChoice> choices_[4];
};

class MapDisplayPage : public gui::GuiWindow {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kMarkAllId = 3;
  static constexpr uint16_t kClearAllId = 4;
  static constexpr uint16_t kTrackLinesId = 5;
  static constexpr uint16_t kDepartDestId = 6;
  static constexpr uint16_t kPosDestId = 7;
  static constexpr uint16_t kWaypointsId = 8;
  static constexpr uint16_t kTopoLinesId = 9;
  static constexpr uint16_t kShowMapInfoId = 10;
  static constexpr uint16_t kFirstCategoryId = 11;
  static constexpr uint16_t kFirstFeatureTypeId = 201;

  explicit MapDisplayPage(const gui::GuiRect& rect);
  ~MapDisplayPage() override;
  int Message(const gui::GuiMessage& message) override;

  // Writes the switches (once; later calls do nothing).
  void Commit();
  void SetAll(bool on);

  gui::GuiVerticalList* List() const { return list_; }
  gui::GuiCheckBox* Box(uint16_t id) const;
  const std::vector<gui::GuiCheckBox*>& CategoryBoxes() const { return categoryBoxes_; }
  const std::vector<gui::GuiCheckBox*>& FeatureTypeBoxes() const { return featureBoxes_; }

 private:
  gui::GuiCheckBox* AddBox(const char* text, uint16_t id, bool checked);

  std::unique_ptr<MapCategoryList> categories_;
  gui::GuiVerticalList* list_ = nullptr;
  std::vector<gui::GuiCheckBox*> categoryBoxes_;
  std::vector<int> categoryPositions_;  // list position of each category box
  std::vector<gui::GuiCheckBox*> featureBoxes_;
  std::array<uint8_t, 512> openingFlags_{};
  int32_t openingTrackLines_;
  int32_t openingTopoLines_;
  uint8_t openingWaypoints_;
  uint8_t openingDepartDest_;
  uint8_t openingPosDest_;
  int rowHeight_ = 0;
  bool committed_ = false;
};

class MapSetupScreen : public BasicScreen {
 public:
  MapSetupScreen();
  ~MapSetupScreen() override;

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  gui::GuiNotebook* Notebook() const { return notebook_; }
  MapFormatPage* FormatPage() const { return format_; }
  MapDisplayPage* DisplayPage() const { return display_; }

 private:
  gui::GuiNotebook* notebook_ = nullptr;
  MapFormatPage* format_ = nullptr;
  MapDisplayPage* display_ = nullptr;
};

}  // namespace ostrel
