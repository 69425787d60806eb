/*
 * Runs a full-screen pick from a list and reports the result to the window beneath through a
 * buffer and a message. The base class handles the keys and the order of a choice: copy the text,
 * commit, then deliver. The control-point picker adds sorted rows, and its commit makes the sorted
 * order that of the stored table.
 */
#include "screens/gis/survey/point_list_screen.h"

#include <algorithm>
#include <numeric>

#include "frame/settings/settings_store.h"
#include "gis/survey/control_points.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/gis/survey/survey_file_error.h"
#include "ui/screen/basic_screen.h"
#include "ui/screen/short_caption.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"
#include "ui/base/list_styles.h"

namespace ostrel {
namespace {

const gui::GuiRect kControlPointListRect(2, 24, 237, 315);
constexpr uint8_t kScrollBarWhenNeeded = 0x81;
constexpr int kIgnoredKeys[] = {gui::kKeyPage, gui::kKeyMenu, gui::kKeyLog, 12, gui::kKeyMark};

}  // namespace

// Fill is not called here, since a virtual call in a base constructor would not reach the derived
// class; each derived constructor calls its own.
PointListScreen::PointListScreen(const char* title, std::span<char> destination, int maxRows)
    : GuiDecoratedWindow(gui::kScreenRect, 0, gui::kFrameNone), destination_(destination), maxRows_(maxRows) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  Add(new ShortCaption(title, nullptr, CaptionBar::kStyleClose), false);
  list_ = new gui::GuiVerticalList(ClientRect(), kListId, kPickListStyle);
  list_->SetScrollMode(kScrollBarWhenNeeded);
  Add(list_, false);
}

void PointListScreen::Choose(const gui::GuiMessage& trigger) {
  // An empty list has no current row, so the cast gives null and the picker stays open.
  auto* row = dynamic_cast<gui::GuiPrompt*>(list_->Current());
  if (!row) return;
  if (!destination_.empty()) CopyCut(destination_.data(), destination_.size(), row->Text(), destination_.size() - 1);
  // Commit comes before the delivery that closes the picker, while the row and list still exist.
  Commit(row);
  DeliverTextEntered(this, trigger);
}

int PointListScreen::Message(const gui::GuiMessage& message) {
  if (IsKeyDown(message)) {
    const int key = message.parameter;
    if (key == gui::kKeyEnter) {
      Choose(message);
      return 0;
    }
    if (key == gui::kKeyEsc) {
      Destroy();
      if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->InvalidateAll();
      return 0;
    }
    // Returning here keeps these keys from the base window's own handling.
    if (std::find(std::begin(kIgnoredKeys), std::end(kIgnoredKeys), key) != std::end(kIgnoredKeys)) return 0;
  }
  return GuiDecoratedWindow::Message(message);
}

ControlPointListScreen::ControlPointListScreen(const char* title, std::span<char> destination, int maxRows)
    : PointListScreen(title, destination, maxRows) {
  List()->Resize(kControlPointListRect);
  Fill();
}

void ControlPointListScreen::Fill() {
  // The limit applies before sorting: with 12 points and at most 10 rows, table indexes 0 to 9 are
  // sorted. A negative limit gives no rows.
  order_.resize(size_t(std::clamp(CountControlPoints(), 0, std::max(MaxRows(), 0))));
  std::iota(order_.begin(), order_.end(), 0);
  // Sorting moves indexes, not points, so leaving with ESC keeps the table's order. Points that
  // compare equal stay in table order.
  std::stable_sort(order_.begin(), order_.end(), [](int a, int b) {
    return CompareSiteIds(GetControlPoint(a).siteId, GetControlPoint(b).siteId) < 0;
  });
  for (size_t row = 0; row < order_.size(); ++row) {
    List()->AddToEnd(new gui::GuiTextItem(0, 0, GetControlPoint(order_[row]).siteId, uint16_t(row + 1), kPickRowStyle,
                                          ListRowFont()),
                     false);
  }
}

void ControlPointListScreen::Commit(gui::GuiWidget*) {
  // The reorder must precede the save, which otherwise would store the old order.
  ReorderControlPoints(order_);
  ShowSurveyFileError(SaveControlPoints());
  StoreSettingsCheckWord();
}

}  // namespace ostrel
