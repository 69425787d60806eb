#include "app/startup/startup_error_box.h"

#include <string>
#include <vector>

#include "session/program_steps.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"
#include "platform/gui/controls/gui_text_part.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"
#include "ui/dialogs/box_text.h"

namespace ostrel {
namespace {

// The box of one text line; each further line makes it a line taller,
// growing both ways about the middle of the screen.
const gui::GuiRect kOneLineBoxRect(16, 112, 223, 207);
constexpr char kOkText[] = "OK";
constexpr int kCaptionHeight = 24;
constexpr int kSignRadius = 12;
// The OK button's place above the box's bottom edge, and its width.
constexpr int kOkTopAboveBottom = 29;
constexpr int kOkBottomAboveBottom = 6;
constexpr int kOkWidth = 64;
// A line longer than this is cut (on a character boundary).
constexpr size_t kLineBytes = 64;

struct BoxLayout {
  gui::GuiRect box;
  gui::GuiRect ok;  // the box's one button, the default one (a double frame)
  int lineHeight = 0;
};

BoxLayout LayOut(size_t lines, const gui::GuiFont* textFont) {
  BoxLayout layout;
  layout.lineHeight = gui::FontHeight(textFont);
  const int extra = int(lines > 1 ? lines - 1 : 0) * layout.lineHeight;
  layout.box = gui::GuiRect(kOneLineBoxRect.left, kOneLineBoxRect.top - extra / 2, kOneLineBoxRect.right,
                            kOneLineBoxRect.bottom + (extra - extra / 2));
  const int okLeft = (layout.box.left + layout.box.right + 1 - kOkWidth) / 2;
  layout.ok = gui::GuiRect(okLeft, layout.box.bottom - kOkTopAboveBottom, okLeft + kOkWidth - 1,
                           layout.box.bottom - kOkBottomAboveBottom);
  return layout;
}

void DrawOkButton(gui::GuiDisplay& display, const gui::GuiRect& ok, const gui::GuiFont* font) {
  const gui::GuiBrush frame{gui::kColorBlack, gui::kColorWhite, 0};
  display.FillRect(ok, gui::kColorWhite);
  display.Rectangle(ok, frame);
  display.Rectangle(gui::GuiRect(ok.left + 1, ok.top + 1, ok.right - 1, ok.bottom - 1), frame);
  const int x = ok.left + (ok.Width() - display.TextWidth(kOkText, font)) / 2;
  const int y = ok.top + (ok.Height() - gui::FontHeight(font)) / 2;
  display.DrawText(x, y, kOkText, frame, font);
}

// The caption on its blue bar, the stop sign, the text's lines beside the
// sign (a '$' in the text breaks a line, as in every box) and OK.
void DrawBox(gui::GuiDisplay& display, const BoxLayout& layout, const std::vector<std::string>& lines,
             const char* caption, const gui::GuiFont* textFont) {
  const gui::GuiFont* captionFont = gui::BuiltInFont(gui::BuiltInFontId::kBArial16);
  const gui::GuiRect& box = layout.box;
  const gui::GuiRect captionRect(box.left, box.top, box.right, box.top + kCaptionHeight - 1);
  const int signX = box.left + 8 + kSignRadius;
  const int signY = captionRect.bottom + 12 + kSignRadius;
  display.BeginDraw();
  display.FillRect(box, gui::kColorWhite);
  display.Rectangle(box, gui::GuiBrush{gui::kColorBlack, gui::kColorWhite, 0});
  display.FillRect(captionRect, gui::kColorBlue);
  display.DrawText(captionRect.left + 6, captionRect.top + 3, caption,
                   gui::GuiBrush{gui::kColorWhite, gui::kColorBlue, 0}, captionFont);
  display.Circle(signX, signY, kSignRadius, gui::GuiBrush{gui::kColorRed, gui::kColorRed, gui::kBrushFill});
  display.Line(signX - 5, signY - 5, signX + 5, signY + 5, gui::kColorWhite, 2);
  display.Line(signX - 5, signY + 5, signX + 5, signY - 5, gui::kColorWhite, 2);
  int y = signY - 8;
  for (const std::string& line : lines) {
    display.DrawText(signX + kSignRadius + 8, y, line.c_str(), gui::GuiBrush{gui::kColorBlack, gui::kColorWhite, 0},
                     textFont);
    y += layout.lineHeight;
  }
  DrawOkButton(display, layout.ok, textFont);
  display.EndDraw();
}

bool IsConfirmKey(uintptr_t virtualKey) {
  return virtualKey == win::kVkReturn || virtualKey == win::kVkEscape || virtualKey == win::kVkSpace;
}

bool IsInput(uint32_t message) {
  return (message >= win::kWmKeyDown && message <= win::kWmChar) ||
         (message >= win::kWmLButtonDown && message <= win::kWmLButtonDblClk);
}

bool OnOkButton(const gui::GuiRect& ok, intptr_t penLParam) {
  const int x = int16_t(penLParam & 0xFFFF), y = int16_t((penLParam >> 16) & 0xFFFF);
  return x >= ok.left && x <= ok.right && y >= ok.top && y <= ok.bottom;
}

// The box's own loop, until the user confirms (the keys, or the pen put
// down and lifted on OK) or a quit arrives. The main window takes no input
// while the box is up; its other messages (timer, paint) are handled as
// usual.
void WaitForConfirmation(const gui::GuiRect& ok) {
  win::WinMessage message;
  bool pressed = false;
  while (win::GetMessage(message)) {
    if (message.message == win::kWmKeyDown && IsConfirmKey(message.wParam)) return;
    if (message.message == win::kWmLButtonDown) pressed = OnOkButton(ok, message.lParam);
    if (message.message == win::kWmLButtonUp) {
      if (pressed && OnOkButton(ok, message.lParam)) return;
      pressed = false;
    }
    if (!IsInput(message.message)) win::DispatchMessage(message);
  }
}

}  // namespace

void ShowStartupErrorBox(const char* text, const char* caption) {
  RecordProgramStep("MessageBox " + std::string(caption) + ": " + text);
  const gui::GuiFont* textFont = gui::BuiltInFont(gui::BuiltInFontId::kBArial15);
  const std::vector<std::string> lines = SplitBoxText(text, kLineBytes, false);
  const BoxLayout layout = LayOut(lines.size(), textFont);
  if (gui::GuiDisplay* display = gui::GuiDisplay::Instance()) DrawBox(*display, layout, lines, caption, textFont);
  WaitForConfirmation(layout.ok);
}

}  // namespace ostrel
