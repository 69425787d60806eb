/*
 * Routes a list screen's input to its owner and can run the screen modally. Message sorts the
 * input in order: focus loss, a missing owner, ESC, then signals and ENTER, which go straight to
 * the owner or, in a modal run, reach CloseModal if they are close signals. RunModal with an
 * argument lends CloseModal the caller's pointer for the length of the run.
 */
#include "ui/screen/titled_list_screen.h"

#include <algorithm>

#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "ui/base/program_messages.h"

namespace ostrel {
namespace {

void Push(const gui::GuiMessage& message, bool merged = false) {
  gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance();
  if (!queue) return;
  if (merged) {
    queue->PushMerged(message);
  } else {
    queue->Push(message);
  }
}

}  // namespace

TitledListScreen::TitledListScreen(const gui::GuiRect& rect, const char* captionText, gui::GuiWidget* owner,
                                   bool closeButton)
    : BasicScreen(rect, gui::kFrameRaised), owner_(owner) {
  // The base constructor cannot reach this override, so the inset is applied here, before the
  // caption is added.
  TitledListScreen::InitClient();
  if (!captionText) return;
  caption_ = new CaptionBar(captionText, closeButton ? CaptionBar::kStyleClose : CaptionBar::kStylePlain);
  GuiDecoratedWindow::Add(caption_, true);
}

void TitledListScreen::InitClient() {
  BasicScreen::InitClient();
  const gui::GuiRect c = client_;
  // The limits stop a tiny area from turning further inside out: (10, 10, 10, 10) becomes (11, 12,
  // 10, 11), one short of a pixel each way.
  client_ = gui::GuiRect(c.left + 1, c.top + 2, std::max(c.right - 1, int(c.left)), std::max(c.bottom - 1, c.top + 1));
}

int TitledListScreen::RunModal(int* clickedId) {
  if (clickedId) *clickedId = 0;
  clickedSink_ = clickedId;
  const int result = RunModal();
  clickedSink_ = nullptr;  // the screen is deleted only after the caller's handler returns
  return result;
}

int TitledListScreen::CloseModal(int clickedId) {
  if (clickedSink_) *clickedSink_ = clickedId;
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) {
    desktop->EndModal(this, kListScreenClosedResult);
    if (Parent() == desktop) desktop->Remove(this, false);
  }
  Destroy();
  Push(gui::GuiMessage(gui::kMsgDraw), true);
  return kListScreenClosedResult;
}

int TitledListScreen::Message(const gui::GuiMessage& message) {
  if (closeOnFocusLoss_ && message.type == gui::kMsgFocusLost) {
    Destroy();
    return 0;
  }
  if (!owner_) return BasicScreen::Message(message);
  const bool signal = gui::IsSignalType(message.type);
  if (!signal && !gui::IsKeyPressed(message, gui::kKeyEnter)) {
    if (!gui::IsKeyPressed(message, gui::kKeyEsc)) return BasicScreen::Message(message);
    Destroy();
    gui::GuiMessage cancelled = message;
    cancelled.type = kMsgListCancelled;
    cancelled.parameter = gui::kKeyEsc;
    cancelled.target = owner_;
    Push(cancelled);
    return 1;
  }
  if (!IsModal()) {
    const gui::GuiMessage copy = message;
    return owner_->Message(copy);
  }
  if (signal && IsCloseSignal(message)) return CloseModal(gui::SignalIdOf(message.type));
  // ENTER and signals other than the close buttons' end here in a modal run, without reaching the
  // owner.
  return 0;
}

}  // namespace ostrel
