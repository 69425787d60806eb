/*
 * Cuts the caller's text into a fixed buffer, hands that buffer to the caption, and announces the
 * new caption to its target through the message queue.
 */
#include "ui/screen/short_caption.h"

#include "platform/gui/base/gui_message_queue.h"
#include "ui/base/program_messages.h"
#include "frame/language/text_cut.h"

namespace ostrel {

// The base gets null because text_, a member of this class, is initialised only after it.
ShortCaption::ShortCaption(const char* text, gui::GuiWidget* target, uint16_t style)
    : CaptionBar(nullptr, style), target_(target) {
  CopyCut(text_, sizeof text_, text, kTextSize - 1);
  SetText(text_);
  if (!target_) return;
  gui::GuiMessage message(kMsgCaptionCreated, 0, target_, this);
  message.SetPointer(text_);
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(message);
}

void ShortCaption::Refill(void (*format)(char* buffer, size_t capacity)) {
  if (!target_ || !format) return;
  format(text_, sizeof text_);
  SetText(text_);
}

}  // namespace ostrel
