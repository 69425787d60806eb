/*
 * Builds a yes/no question as a modal window and returns the id of the chosen answer. The
 * constructor assembles the whole window and hands it to the desktop; Run then blocks in the
 * window's modal loop, gives the focus back and deletes the dialog. Closing keys are caught in the
 * window's Message and turned into a No, while other messages take the decorated window's normal
 * path. The dialog has to be created with new and Run called once, since Run ends in delete this.
 */
#include "ui/dialogs/yes_no_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_part.h"
#include "ui/dialogs/box_text.h"
#include "ui/screen/caption_bar.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/widget_tree.h"

namespace ostrel {
namespace {

const gui::GuiRect kQuestionRect(23, 50, 215, 268);
constexpr uint16_t kQuestionStyle = 20;  // the kit draws the 5-pixel frame
constexpr size_t kQuestionLineBytes = 19;

}  // namespace

YesNoWindow::YesNoWindow() : GuiDecoratedWindow(kQuestionRect, 0, kQuestionStyle) {}

int YesNoWindow::Message(const gui::GuiMessage& message) {
  if (IsBoxClosingKey(message)) {
    // The last argument is false for ESC alone; the other closing keys pass true.
    PushBoxAnswer(this, gui::kIdNo, message, message.parameter != gui::kKeyEsc);
    return 0;
  }
  return GuiDecoratedWindow::Message(message);
}

// The owner is the screen that asks: the modal window, on top of every
// window, needs nothing of it.
YesNoDialog::YesNoDialog(const char* question, const char* title, gui::GuiWidget* /*owner*/, uint8_t yesLast)
    : yesLast_(yesLast) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  // Taken before the window joins the desktop, so it records the focus from before the question.
  previousFocus_ = RememberFocus();
  window_ = new YesNoWindow();
  if (title) window_->Add(new CaptionBar(title, CaptionBar::kStyleCentred), true);
  const int h = BoxLineHeight();
  const std::vector<std::string> lines = SplitBoxText(question, kQuestionLineBytes, true);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int top = 70 + int(i + 1) * h;
    window_->AddToEnd(new gui::GuiPrompt(gui::GuiRect(32, top, 206, top + h), lines[i].c_str(), 0, kBoxLineStyle), false);
  }
  // Both buttons as wide as the wider answer needs (at least "YES_").
  const gui::GuiFont* font = gui::DefaultTextFont();
  // The inner edges are fixed at 108 and 130 and the buttons grow outwards: a widest text of 30
  // gives w = 40, so Yes spans 68..108 and No 130..170.
  const int w = std::max({gui::MeasureText("YES_", font), gui::MeasureText(GetUiMessage(text::kYes), font),
                          gui::MeasureText(GetUiMessage(text::kNo), font)}) +
                10;
  window_->yesButton = new gui::GuiTextButton(gui::GuiRect(108 - w, 252 - h, 108, 260), GetUiMessage(text::kYes),
                                              gui::kIdYes, gui::kStyleEnabled);
  window_->noButton = new gui::GuiTextButton(gui::GuiRect(130, 252 - h, 130 + w, 260), GetUiMessage(text::kNo),
                                             gui::kIdNo, gui::kStyleEnabled);
  // Only the order of adding changes; Yes stays on the left either way.
  gui::GuiTextButton* first = yesLast_ ? window_->yesButton : window_->noButton;
  gui::GuiTextButton* last = yesLast_ ? window_->noButton : window_->yesButton;
  window_->Add(first, false);
  window_->Add(last, false);
  if (desktop) desktop->Add(window_, true);
}

int YesNoDialog::Run() {
  // The answer is held in a local because the members are gone after delete this.
  const int answer = window_->RunModal();
  RestoreFocus(previousFocus_);
  delete this;
  return answer;
}

}  // namespace ostrel
