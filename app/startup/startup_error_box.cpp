#include "app/startup/startup_error_box.h"

#include <string>

#include "app/startup/program_steps.h"
#include "platform/gui/builtin_fonts.h"
#include "platform/gui/display.h"
#include "platform/gui/gui_text_part.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"

namespace ostrel {
namespace {

const gui::GuiRect kBoxRect(16, 112, 223, 207);
// The box's one button, the default one (a double frame), under the text.
const gui::GuiRect kOkRect(88, 178, 151, 201);
constexpr char kOkText[] = "OK";
constexpr int kCaptionHeight = 24;
constexpr int kSignRadius = 12;

void DrawOkButton(gui::GuiDisplay& display, const gui::GuiFont* font) {
  const gui::GuiBrush frame{gui::kColorBlack, gui::kColorWhite, 0};
  display.FillRect(kOkRect, gui::kColorWhite);
  display.Rectangle(kOkRect, frame);
  display.Rectangle(gui::GuiRect(kOkRect.left + 1, kOkRect.top + 1, kOkRect.right - 1, kOkRect.bottom - 1), frame);
  const int x = kOkRect.left + (kOkRect.Width() - display.TextWidth(kOkText, font)) / 2;
  const int y = kOkRect.top + (kOkRect.Height() - gui::FontHeight(font)) / 2;
  display.DrawText(x, y, kOkText, frame, font);
}

void DrawBox(gui::GuiDisplay& display, const char* text, const char* caption) {
  const gui::GuiFont* captionFont = gui::BuiltInFont(gui::BuiltInFontId::kBArial16);
  const gui::GuiFont* textFont = gui::BuiltInFont(gui::BuiltInFontId::kBArial15);
  const gui::GuiRect captionRect(kBoxRect.left, kBoxRect.top, kBoxRect.right, kBoxRect.top + kCaptionHeight - 1);
  const int signX = kBoxRect.left + 8 + kSignRadius;
  const int signY = captionRect.bottom + 12 + kSignRadius;
  display.BeginDraw();
  display.FillRect(kBoxRect, gui::kColorWhite);
  display.Rectangle(kBoxRect, gui::GuiBrush{gui::kColorBlack, gui::kColorWhite, 0});
  display.FillRect(captionRect, gui::kColorBlue);
  display.DrawText(captionRect.left + 6, captionRect.top + 3, caption,
                   gui::GuiBrush{gui::kColorWhite, gui::kColorBlue, 0}, captionFont);
  display.Circle(signX, signY, kSignRadius, gui::GuiBrush{gui::kColorRed, gui::kColorRed, gui::kBrushFill});
  display.Line(signX - 5, signY - 5, signX + 5, signY + 5, gui::kColorWhite, 2);
  display.Line(signX - 5, signY + 5, signX + 5, signY - 5, gui::kColorWhite, 2);
  display.DrawText(signX + kSignRadius + 8, signY - 8, text, gui::GuiBrush{gui::kColorBlack, gui::kColorWhite, 0},
                   textFont);
  DrawOkButton(display, textFont);
  display.EndDraw();
}

bool IsConfirmKey(uintptr_t virtualKey) {
  return virtualKey == win::kVkReturn || virtualKey == win::kVkEscape || virtualKey == win::kVkSpace;
}

bool IsInput(uint32_t message) {
  return (message >= win::kWmKeyDown && message <= win::kWmChar) ||
         (message >= win::kWmLButtonDown && message <= win::kWmLButtonDblClk);
}

bool OnOkButton(intptr_t penLParam) {
  const int x = int16_t(penLParam & 0xFFFF), y = int16_t((penLParam >> 16) & 0xFFFF);
  return x >= kOkRect.left && x <= kOkRect.right && y >= kOkRect.top && y <= kOkRect.bottom;
}

// The box's own loop, until the user confirms (the keys, or the pen put
// down and lifted on OK) or a quit arrives. The main window takes no input
// while the box is up; its other messages (timer, paint) are handled as
// usual.
void WaitForConfirmation() {
  win::WinMessage message;
  bool pressed = false;
  while (win::GetMessage(message)) {
    if (message.message == win::kWmKeyDown && IsConfirmKey(message.wParam)) return;
    if (message.message == win::kWmLButtonDown) pressed = OnOkButton(message.lParam);
    if (message.message == win::kWmLButtonUp) {
      if (pressed && OnOkButton(message.lParam)) return;
      pressed = false;
    }
    if (!IsInput(message.message)) win::DispatchMessage(message);
  }
}

}  // namespace

void ShowStartupErrorBox(const char* text, const char* caption) {
  RecordProgramStep("MessageBox " + std::string(caption) + ": " + text);
  if (gui::GuiDisplay* display = gui::GuiDisplay::Instance()) DrawBox(*display, text, caption);
  WaitForConfirmation();
}

}  // namespace ostrel
