/*
 * Builds and runs the modal information box. The OK button, the closing keys and the time-out all
 * end in the same clicked signal for kIdOk, which the window's inherited handling answers. The
 * focus is remembered before the box is made and given back after it has run.
 */
#include "ui/dialogs/message_box.h"

#include <optional>
#include <string>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/controls/gui_text_part.h"
#include "ui/dialogs/box_text.h"
#include "ui/screen/caption_bar.h"
#include "frame/language/text_cut.h"
#include "ui/base/widget_tree.h"

namespace ostrel {
namespace {

const gui::GuiRect kBoxRect(23, 50, 215, 272);
// Frames 16 and 4 together: the kit draws the 5-pixel frame.
constexpr uint16_t kBoxStyle = 20;
constexpr size_t kBoxLineBytes = 79;

std::string CentredTitle(const char* title, int clientWidth) {
  const std::string text = title ? title : "";
  const gui::GuiFont* font = gui::DefaultTextFont();
  const int blank = gui::MeasureText(" ", font);
  if (blank <= 0) return CutText(text, kBoxLineBytes);
  // Counts how many blanks fit in the free width and puts about half in front. With a width of
  // 180, a text of 60 and a blank of 4, n is 30 and 14 blanks are added. A title too wide gives n
  // below 2 and no padding. The check above keeps blank from dividing by zero.
  const int n = (clientWidth - gui::MeasureText(text.c_str(), font)) / blank;
  const std::string padded = n > 1 ? std::string(size_t((n - 1) / 2), ' ') + text : text;
  return CutText(padded, kBoxLineBytes);
}

}  // namespace

bool IsBoxClosingKey(const gui::GuiMessage& message) {
  // A typed character is ruled out first, since its code could equal one of the key numbers.
  if (message.type != gui::kMsgKeyDown || gui::IsTypedCharacter(message)) return false;
  const int key = message.parameter;
  return key == gui::kKeyPage || key == gui::kKeyMenu || key == gui::kKeyLog || key == gui::kKeyClose ||
         key == gui::kKeyMark || key == gui::kKeyEsc;
}

void PushBoxAnswer(gui::GuiWidget* window, uint16_t buttonId, const gui::GuiMessage& from, bool handKeyOn) {
  gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance();
  const std::optional<gui::MessageType> type = gui::SignalTypeOf(buttonId, gui::kSignalClicked);
  if (!queue || !type) return;
  // Copying from keeps its other words. The click is pushed ahead of the key, so the box is
  // answered before the key is handled.
  gui::GuiMessage clicked = from;
  clicked.type = *type;
  clicked.parameter = int16_t(buttonId);
  clicked.target = window;  // the window's own close handling answers it
  queue->Push(clicked);
  if (handKeyOn) queue->Push(from);
}

int BoxLineHeight() {
  const gui::GuiFont* font = gui::DefaultTextFont();
  return gui::LinePitch(font, gui::FontHeight(font));
}

MessageBoxWindow::MessageBoxWindow(gui::GuiWidget* owner, int timeout)
    : GuiDecoratedWindow(kBoxRect, 0, kBoxStyle), owner_(owner), ticksLeft_(timeout) {}

int MessageBoxWindow::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgPeriodic) {
    // A timeout of 3 counts down 2, 1, 0 and answers on the third tick; 1 or less answers on the
    // first.
    if (--ticksLeft_ < 1) PushBoxAnswer(this, gui::kIdOk, message, false);
    return GuiDecoratedWindow::Message(message);
  }
  if (IsBoxClosingKey(message)) {
    // ESC only closes the box; the other closing keys are queued again behind the click. Returning
    // 0 keeps the key from the base class.
    PushBoxAnswer(this, gui::kIdOk, message, message.parameter != gui::kKeyEsc);
    return 0;
  }
  return GuiDecoratedWindow::Message(message);
}

void ShowMessageBox(const char* text, const char* title, gui::GuiWidget* owner, int timeout) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  const RememberedFocus previous = RememberFocus();
  auto* box = new MessageBoxWindow(owner, timeout);
  const std::string caption = CentredTitle(title, box->ClientRect().Width());
  box->Add(new CaptionBar(caption.c_str(), CaptionBar::kStylePlain), true);
  const int h = BoxLineHeight();
  const std::vector<std::string> lines = SplitBoxText(text, kBoxLineBytes, false);
  for (size_t i = 0; i < lines.size(); ++i) {
    // The first line starts one line height below 70: with h 16 the tops are 86, 102 and so on,
    // each line ending where the next begins.
    const int top = 70 + int(i + 1) * h;
    box->AddToEnd(new gui::GuiPrompt(gui::GuiRect(32, top, 206, top + h), lines[i].c_str(), 0, kBoxLineStyle), false);
  }
  // The button grows upwards with the font, its bottom fixed at 264: h 16 gives a top of 238.
  box->Add(new gui::GuiTextButton(gui::GuiRect(73, 254 - h, 165, 264), "OK", gui::kIdOk, gui::kStyleEnabled), false);
  desktop->Add(box, true);
  box->RunModal();
  // Uses only the remembered focus, not box, which may be gone once the modal run has ended.
  RestoreFocus(previous);
}

void ShowErrorBox(const char* text, gui::GuiWidget* owner, int timeout) {
  ShowMessageBox(text, GetUiMessage(text::kError), owner, timeout);
}

}  // namespace ostrel
