/*
 * Shows a two-row list and keeps the answer as a flag that follows the list's selection signals,
 * while leaving the screen is turned into posted ESC messages.
 */
#include "screens/setup/coord/position_format_choice.h"

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_text_item.h"

namespace ostrel {
namespace {

constexpr uint16_t kListId = 1;
constexpr uint16_t kPrimaryRow = 2;
constexpr uint16_t kSecondaryRow = 3;

// Without a message queue the message is dropped.
void Post(gui::GuiMessage message) {
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(message);
}

}  // namespace

PositionFormatChoice::PositionFormatChoice(const gui::GuiRect& rect, const char* captionText)
    : TitledListScreen(rect, captionText, nullptr, false) {
  list_ = new gui::GuiVerticalList(client_, kListId);
  list_->AddToEnd(new gui::GuiTextItem(0, 0, GetUiMessage(text::kPrimary), kPrimaryRow), false);
  list_->AddToEnd(new gui::GuiTextItem(0, 0, GetUiMessage(text::kSecondary), kSecondaryRow), false);
  // Row 0 matches the initial 1 in primary_, so the answer is right even if no selection signal
  // ever comes.
  list_->SetSelected(0);
  Add(list_, false);
}

int PositionFormatChoice::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalIdOf(message.type) == kListId &&
      gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    primary_ = message.parameter == kPrimaryRow ? 1 : 0;
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEsc)) {
    gui::GuiMessage esc = message;
    esc.target = Parent();
    if (esc.target) Post(esc);
    return 0;
  }
  if (message.type == gui::kMsgClose) {
    // The posted ESC comes back to this method and takes the branch above, so closing and ESC
    // reach the parent the same way.
    Post(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEsc, this));
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
