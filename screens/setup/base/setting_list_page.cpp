/*
 * Builds setting lists and runs the pages made of a single one. The kept_ id links a page's parts:
 * Preselect fills it at the start, the list's selection signal replaces it, and ENTER passes it to
 * the derived page's Apply. Preselect needs the rows that the base constructor adds.
 */
#include "screens/setup/base/setting_list_page.h"

#include <new>

#include "frame/language/ui_messages.h"
#include "platform/gui/controls/gui_text_item.h"
#include "ui/base/screen_focus.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

constexpr uint16_t kListStyle = gui::kFrameThin | gui::kStyleWrapAround;                  // 0x2002
constexpr uint16_t kRowStyle = gui::kStyleEnabled | gui::kJustifyLeft | gui::kFrameNone;  // 0x8041

}  // namespace

gui::GuiVerticalList* MakeSettingList(const gui::GuiRect& area, uint16_t id) {
  return new gui::GuiVerticalList(area, id, kListStyle);
}

void AddSettingRow(gui::GuiVerticalList* list, TextId message, uint16_t id) {
  if (auto* row = new (std::nothrow) gui::GuiTextItem(0, 0, GetUiMessage(message), id, kRowStyle, ListRowFont())) {
    list->AddToEnd(row, false);
  }
}

SettingListPage::SettingListPage(TextId captionMessage, const SettingRow* rows, int count)
    : SettingListPage(gui::kScreenRect, captionMessage, rows, count) {}

SettingListPage::SettingListPage(const gui::GuiRect& rect, TextId captionMessage, const SettingRow* rows, int count)
    : TitledListScreen(rect, GetUiMessage(captionMessage), nullptr, true) {
  list_ = MakeSettingList(client_, kListId);
  for (int i = 0; i < count; ++i) AddSettingRow(list_, rows[i].message, rows[i].id);
  list_->SetSelected(0);
  Add(list_, false);
}

void SettingListPage::Preselect(uint16_t id) {
  if (gui::GuiWidget* row = Find(id)) list_->SetSelected(row);
  // Kept even when no row matches, so Apply can receive an id that belongs to none of the rows.
  kept_ = id;
}

void SettingListPage::CloseAndFocusTop() {
  // Destroyed first, so that the focus goes to the window beneath and not back to this page.
  Destroy();
  FocusTopWindow();
}

int SettingListPage::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kListId, gui::kSignalSelect)) {
    kept_ = uint16_t(message.parameter);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    // ENTER is consumed whether or not Apply lets the page close.
    if (Apply(kept_)) CloseAndFocusTop();
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
