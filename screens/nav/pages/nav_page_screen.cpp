/*
 * Gives the navigation pages their common keys, page stepping and caption upkeep. StepPage picks
 * the next enabled index, stores it in NavPageIndex, takes this page down and lets
 * OpenCurrentNavigationPage build the new one from that setting. A caption announces itself by
 * message; its pointer is kept and checked against the widget tree before each use.
 */
#include "screens/nav/pages/nav_page_screen.h"

#include "frame/window/main_window.h"
#include "frame/settings/settings_store.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "screens/common/screen_messages.h"
#include "screens/common/screen_openers.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "ui/base/program_messages.h"
#include "ui/screen/short_caption.h"
#include "navigation/guidance/destination_caption.h"
#include "ui/base/widget_tree.h"

namespace ostrel {
namespace {

const gui::GuiRect kPageRect(0, 0, 239, 319);

// The next index in the direction of the key, wrapping 8 to 0 and 0 to 8.
int64_t NextIndex(int64_t index, int key) {
  if (key == gui::kKeyPage) return index == kNavPageCount - 1 ? 0 : index + 1;
  return index == 0 ? kNavPageCount - 1 : index - 1;
}

}  // namespace

NavPageScreen::NavPageScreen() : GuiDecoratedWindow(kPageRect, kNavPageId, gui::kFrameNone) {
  SetColor(kColorNormalBack, gui::kColorWhite);
}

bool NavPageScreen::IsPageEnabled(int64_t index) const {
  // The range check must come before the lookup, as the table has nine entries.
  if (index < 0 || index >= kNavPageCount) return false;
  return (pageEnableMask_ & kNavPageEnableBits[index]) != 0;
}

int NavPageScreen::StepPage(int key) {
  pageEnableMask_ = ReadSetting(setting::NavPageMask);
  const int64_t old = ReadSetting(setting::NavPageIndex);
  int64_t index = old;
  // At most nine steps: with no other page enabled, a valid index comes round to itself and the
  // page stays. With only pages 1 and 3 enabled, the page key goes from 1 past 2 to 3.
  for (int step = 0; step < kNavPageCount; ++step) {
    index = NextIndex(index, key);
    if (IsPageEnabled(index)) break;
  }
  if (index < INT32_MIN || index > INT32_MAX) index = kMapPageIndex;  // only a damaged index gets here
  // Written before the page is replaced, because OpenCurrentNavigationPage reads the index back
  // from the setting.
  WriteSetting(setting::NavPageIndex, int32_t(index));
  if (index == old) return 0;
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance(); desktop && Parent() == desktop)
    desktop->Remove(this, false);
  Destroy();
  SetPenInputBlocked(0);
  OpenCurrentNavigationPage();
  return 0;
}

int NavPageScreen::Message(const gui::GuiMessage& message) {
  if (IsKeyDown(message)) {
    const int key = message.parameter;
    // When the page itself lacks the focus, these two keys are left to the base class.
    if ((key == gui::kKeyPage || key == gui::kKeyEsc) && HasFocus()) return StepPage(key);
    if (key == gui::kKeyLog) {
      PressDataCollectionKey(this);
      return 0;
    }
    if (key == gui::kKeyMark) {
      if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance())
        desktop->Add(NewMarkScreen(false), true);
      return 0;
    }
  }
  if (message.type == kMsgCaptionCreated) {
    if (auto* caption = dynamic_cast<ShortCaption*>(message.source)) {
      destinationCaption_ = caption;
      destinationText_ = static_cast<const char*>(message.Pointer());
    }
    return 0;
  }
  if (message.type == kMsgCaptionRefresh) {
    if (destinationCaption_ && HoldsWidget(this, destinationCaption_)) {
      destinationCaption_->Refill(&FormatDestinationCaption);
      destinationCaption_->Redraw();
    }
    return 0;
  }
  return GuiDecoratedWindow::Message(message);
}

void NavPageScreen::Draw() {
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  // Refilled before the base class draws, so the new text is painted in the same pass.
  if (destinationCaption_ && HoldsWidget(this, destinationCaption_)) destinationCaption_->Refill(&FormatDestinationCaption);
  GuiDecoratedWindow::Draw();
}

}  // namespace ostrel
