/*
 * Lays out a caption, centred text lines and stacked buttons once, in the constructor, and
 * afterwards handles just the keys that close the window. Message turns such a key into a click
 * signal of one of the buttons and queues it, so that closing by key goes the way of a clicked
 * button. buttonCount_ is clamped before the buttons are made, and both AddButtons and Message
 * rely on it lying between 2 and 4.
 */
#include "screens/nav/menu/choice_window.h"

#include <algorithm>
#include <string>

#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_text_part.h"
#include "ui/screen/caption_bar.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

const gui::GuiRect kWindowRect(11, 20, 227, 278);
constexpr int kLinesTop = 36;
constexpr int kTextLeft = 11;
constexpr int kTextWidth = 216;
constexpr int kNarrowLeft = 13;
constexpr int kNarrowMargin = 4;
constexpr uint16_t kLineStyle = gui::kStyleTransparent | gui::kStyleOwnText | gui::kJustifyCenter | gui::kFrameNone;
constexpr int kButtonPadding = 6;
constexpr int kButtonLeftInset = 4;
constexpr int kButtonRightInset = 6;
constexpr int kClosingKeys[] = {gui::kKeyPage, gui::kKeyMenu, gui::kKeyLog, 12, gui::kKeyMark, gui::kKeyEsc};

bool IsClosingKey(const gui::GuiMessage& message) {
  // Typed characters are ruled out before the search, so one whose parameter equals a listed key
  // code does not close the window.
  if (message.type != gui::kMsgKeyDown || gui::IsTypedCharacter(message)) return false;
  return std::find(std::begin(kClosingKeys), std::end(kClosingKeys), message.parameter) != std::end(kClosingKeys);
}

void Post(const gui::GuiMessage& message) {
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(message);
}

}  // namespace

ChoiceWindow::ChoiceWindow(const char* caption, const char* text, int buttonCount, const char* text1007,
                           const char* text1006, const char* text1003, const char* text1000)
    : GuiDecoratedWindow(kWindowRect, 0, gui::kFrameRaised),
      buttonCount_(int16_t(std::clamp(buttonCount, 2, kMaxButtons))) {
  if (caption) {
    auto* bar = new CaptionBar(caption, CaptionBar::kStylePlain);
    bar->SetColor(kColorNormalText, gui::kColorWhite);
    bar->SetColor(kColorNormalBack, gui::kColorBlue);
    Add(bar, false);
  }
  AddLines(text ? text : "");
  const char* const texts[kMaxButtons] = {text1007, text1006, text1003, text1000};
  AddButtons(texts);
}

void ChoiceWindow::AddLines(const char* text) {
  const gui::GuiFont* font = DefaultTextFont();
  int y = kLinesTop + gui::FontHeight(DefaultTextFont());
  const std::string all(text);
  size_t start = 0;
  for (;;) {
    // The piece after the last '$' is added too: "A$$B" gives "A", an empty line and "B", and an
    // empty text still gives one empty line.
    const size_t end = all.find('$', start);
    const std::string line = CutText(all.substr(start, end == std::string::npos ? std::string::npos : end - start),
                                     kLineBytes);
    const int w = gui::MeasureText(line.c_str(), font);
    const int x = kTextWidth - w < kNarrowMargin ? kNarrowLeft : kTextLeft + (kTextWidth - w) / 2;
    auto* prompt = new gui::GuiPrompt(x, y, line.c_str(), 0, kLineStyle, font);
    lines_.push_back(prompt);
    Add(prompt, false);
    y += gui::FontHeight(font);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// The buttons stand one above the other, the lowest 6 pixels above the
// client bottom; the top one is added last so that it is the first child.
void ChoiceWindow::AddButtons(const char* const texts[kMaxButtons]) {
  const gui::GuiFont* font = ListRowFont();
  const int height = gui::FontHeight(font) + kButtonPadding;
  const gui::GuiRect client = ClientRect();
  for (int k = buttonCount_; k >= 1; --k) {
    // k counts from the top: with three buttons, k = 3 takes one height plus 6 off the client
    // bottom and k = 1 takes three heights plus 6.
    const int top = client.bottom - (height * (buttonCount_ - k + 1) + kButtonPadding);
    const gui::GuiRect rect(client.left + kButtonLeftInset, top, client.right - kButtonRightInset, top + height - 1);
    const char* label = texts[k - 1] ? texts[k - 1] : "";
    buttons_[k - 1] = new gui::GuiTextButton(rect, label, kButtonIds[k - 1], gui::kStyleEnabled, font);
    Add(buttons_[k - 1], false);
  }
}

int ChoiceWindow::Message(const gui::GuiMessage& message) {
  if (IsClosingKey(message)) {
    // Index into buttons_: the top one of two, or the third, which exists because the count is
    // then at least 3.
    const int closeWith = buttonCount_ == 2 ? 0 : 2;
    gui::GuiTextButton* button = buttons_[closeWith];
    Post(gui::GuiMessage(gui::SignalTypeOf(button->Id(), gui::kSignalClicked).value_or(gui::MessageType()),
                         int16_t(button->Id()), this, button));
    // The key is queued again after the click, with target and source cleared so that the copy
    // names no widget. ESC is used up here.
    if (message.parameter != gui::kKeyEsc) {
      gui::GuiMessage again = message;
      again.target = nullptr;
      again.source = nullptr;
      Post(again);
    }
    return 0;
  }
  return GuiDecoratedWindow::Message(message);
}

}  // namespace ostrel
