/*
 * Runs the mode in which the user goes from field to field and picks what each shows. Page
 * messages come in through HandleDrawnPageMessage or HandlePageMessage, which start the mode, open
 * the popup or leave it. The member next_ carries the position across the popup: OpenPopup moves
 * it on, and Resume gives that box the focus when the page gets it back. Boxes and order must be
 * set before LoadKinds and Start use them.
 */
#include "screens/nav/pages/customize_walk.h"

#include <algorithm>
#include <new>

#include "frame/settings/settings_store.h"
#include "frame/window/main_window.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_widget.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/customize_popup.h"
#include "ui/base/program_messages.h"
#include "screens/nav/pages/data_field_box.h"
#include "screens/nav/pages/nav_page_screen.h"

namespace ostrel {

CustomizeWalk::CustomizeWalk(uint32_t kindsOffset, int count)
    : kindsOffset_(kindsOffset), count_(std::clamp(count, 1, kMaxFields)) {}

CustomizeWalk::~CustomizeWalk() {
  if (on_) SetPenInputBlocked(0);
}

void CustomizeWalk::SetBox(int field, DataFieldBox* box) {
  if (field >= 0 && field < count_) boxes_[field] = box;
}

void CustomizeWalk::SetOrder(std::initializer_list<int> order) {
  // The list is checked in full before anything is stored, so a rejected order leaves the former
  // one whole. The right length, with no value repeated or out of range, makes it a permutation.
  if (int(order.size()) != count_) return;
  bool seen[kMaxFields] = {};
  for (int field : order) {
    if (field < 0 || field >= count_ || seen[field]) return;
    seen[field] = true;
  }
  int at = 0;
  for (int field : order) order_[at++] = int8_t(field);
}

int CustomizeWalk::FieldAfter(int field) const {
  for (int at = 0; at < count_; ++at) {
    // With the order 0, 2, 1, 3 the field after 2 is 1, and after 3 the remainder wraps to
    // position 0, field 0.
    if (order_[at] == field) return order_[(at + 1) % count_];
  }
  return order_[0];
}

DataFieldBox* CustomizeWalk::Box(int field) const { return field >= 0 && field < count_ ? boxes_[field] : nullptr; }

void CustomizeWalk::LoadKinds() {
  ReadSetting(kindsOffset_, kinds_, sizeof(int32_t) * size_t(count_));
  for (int i = 0; i < count_; ++i) {
    if (boxes_[i]) boxes_[i]->SetLabelForKind(kinds_[i]);
  }
}

int32_t CustomizeWalk::Kind(int field) const { return field >= 0 && field < count_ ? kinds_[field] : -1; }

void CustomizeWalk::Start() {
  next_ = order_[0];
  SetMode(true);
}

void CustomizeWalk::SetMode(bool on) {
  // Moving the focus may bring the page's own focus-gained handling back
  // here; the outer call finishes the job.
  if (changing_) return;
  changing_ = true;
  on_ = on;
  // Each call also moves the focus, so when the mode goes on, the box of next_ is marked once more
  // after the loop to end up with it.
  for (int i = count_ - 1; i >= 0; --i) {
    if (boxes_[i]) boxes_[i]->SetCustomizing(on);
  }
  if (on && boxes_[next_]) boxes_[next_]->SetCustomizing(true);
  SetPenInputBlocked(on ? 1 : 0);
  changing_ = false;
}

void CustomizeWalk::Resume() {
  if (on_) SetMode(true);
}

int CustomizeWalk::FocusedField() const {
  const gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  const gui::GuiWidget* focus = desktop ? desktop->Focus() : nullptr;
  for (int i = 0; i < count_; ++i) {
    if (boxes_[i] && focus == boxes_[i]->HeaderPrompt()) return i;
  }
  return order_[count_ - 1];
}

void CustomizeWalk::OpenPopup() {
  const int field = FocusedField();
  next_ = int16_t(FieldAfter(field));
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  // The popup is given the settings offset of a single kind: field 2 lies 8 bytes past
  // kindsOffset_.
  auto* popup = new (std::nothrow) CustomizePopup(kindsOffset_ + uint32_t(field) * sizeof(int32_t));
  if (popup) desktop->Add(popup, true);
}

bool CustomizeWalk::HandlePageMessage(const gui::GuiMessage& message, gui::GuiWidget* page) {
  if (message.type == kMsgCustomizeFields) {
    Start();
    page->Invalidate();
    page->Redraw();
    return true;
  }
  // Typed characters are left to the page, so none is taken for ENTER or ESC. Other keys also go
  // on to it.
  if (!on_ || message.type != gui::kMsgKeyDown || gui::IsTypedCharacter(message)) return false;
  if (message.parameter == gui::kKeyEnter) {
    OpenPopup();
    return true;
  }
  if (message.parameter == gui::kKeyEsc) {
    SetMode(false);
    LoadKinds();
    page->Redraw();
    return true;
  }
  return false;
}

}  // namespace ostrel

namespace ostrel {

void CustomizeWalk::HandleFocusGain(const gui::GuiMessage& message, NavPageScreen* page,
                                    void (*reformat)(NavPageScreen*)) {
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (display) display->BeginUpdate();
  LoadKinds();
  if (reformat) reformat(page);
  // The qualified call goes straight to the base class. A virtual call would enter the page's own
  // Message, which can lead back here without end.
  page->NavPageScreen::Message(message);
  // This follows the base handling so that the next box has the focus last, whatever was done with
  // it before.
  Resume();
  page->Invalidate();
  page->Redraw();
  if (display) display->EndUpdate();
}

bool CustomizeWalk::HandleDrawnPageMessage(const gui::GuiMessage& message, NavPageScreen* page, int menuType) {
  if (message.type == gui::kMsgFocusGained) {
    HandleFocusGain(message, page);
    return true;
  }
  if (HandlePageMessage(message, page)) return true;
  if (gui::IsKeyPressed(message, gui::kKeyMenu)) {
    OpenContextMenu(menuType);
    return true;
  }
  return false;
}

}  // namespace ostrel
