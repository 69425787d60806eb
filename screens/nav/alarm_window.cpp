/*
 * Shows one alarm in a raised window that is put together in the constructor and afterwards driven
 * by messages. A key press or the loss of focus destroys it, and for a low-battery alarm the
 * periodic ticks count closeAfter_ down to do the same.
 */
#include "screens/nav/alarm_window.h"

#include "frame/language/ui_messages.h"
#include "platform/gui/gui_text_box.h"
#include "ui/caption_bar.h"

namespace ostrel {
namespace {

const gui::GuiRect kAlarmRect(13, 50, 226, 219);
constexpr int kMsgTextAlarm = 670;
constexpr uint16_t kTextStyle = 0x2488;

}  // namespace

AlarmWindow::AlarmWindow(const AlarmRecord& record, int closeAfter)
    : BasicScreen(kAlarmRect, gui::kFrameRaised), subject_(record.subject), kind_(record.kind), closeAfter_(closeAfter) {
  SetId(kAlarmWindowId);
  auto* caption = new CaptionBar(GetUiMessage(kMsgTextAlarm), CaptionBar::kStyleCentred);
  for (int slot = 0; slot < 3; ++slot) caption->SetColor(slot, gui::kColorRed);
  caption->SetColor(kColorFocusText, gui::kColorWhite);
  Add(caption, false);
  auto* text = new gui::GuiTextBox(ClientRect(), 0, kTextStyle, record.text);
  text->SetColor(kColorNormalText, gui::kColorRed);
  Add(text, false);
}

int AlarmWindow::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgKeyDown || message.type == gui::kMsgFocusLost) {
    Destroy();
    return 0;
  }
  if (message.type == gui::kMsgPeriodic && message.parameter == 0 && kind_ == AlarmKind::kLowBattery) {
    // The test comes before the decrement, so a count of 2 closes the window on the third tick. A
    // negative count meets neither condition and stays as it is.
    if (closeAfter_ == 0) Destroy();
    if (closeAfter_ > 0) --closeAfter_;
    return 0;
  }
  return BasicScreen::Message(message);
}

}  // namespace ostrel
