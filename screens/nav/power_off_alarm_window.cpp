/*
 * Shows a warning and counts periodic messages down to an orderly power-off. The constructor
 * builds the title bar and text and beeps if the setting allows; Message then does the counting
 * and ends the program.
 */
#include "screens/nav/power_off_alarm_window.h"

#include "frame/device/device_hooks.h"
#include "frame/device/device_power.h"
#include "frame/startup/program_quit.h"
#include "frame/settings/settings_store.h"
#include "platform/gui/builtin_fonts.h"
#include "platform/gui/gui_prompt.h"
#include "platform/gui/gui_text_box.h"

namespace ostrel {
namespace {

const gui::GuiRect kWindowRect(20, 100, 219, 219);
constexpr int kTitleHeight = 28;

// Beeper settings 2 and 3 sound the alarms.
bool AlarmBeepsOn() {
  int32_t mode = ReadSetting(setting::BeeperMode);
  return mode == 2 || mode == 3;
}

}  // namespace

PowerOffAlarmWindow::PowerOffAlarmWindow(const std::string& title, const std::string& text)
    : GuiWindow(kWindowRect, 0, gui::kFrameRaised), title_(title), text_(text) {
  const gui::GuiRect inner = InnerRect();
  // Edges are inclusive, hence the minus 1: the title takes 28 rows and the text starts on the row
  // after it.
  const gui::GuiRect titleRect(inner.left, inner.top, inner.right, inner.top + kTitleHeight - 1);
  const gui::GuiRect textRect(inner.left, titleRect.bottom + 1, inner.right, inner.bottom);
  auto* caption = new gui::GuiPrompt(titleRect, title_.c_str(), 0, gui::kFrameNone | gui::kJustifyCenter,
                                     gui::BuiltInFont(gui::BuiltInFontId::kBArial21));
  caption->SetColor(kColorNormalBack, gui::kColorRed);
  caption->SetColor(kColorNormalText, gui::kColorWhite);
  Add(caption, false);
  auto* body = new gui::GuiTextBox(textRect, 0, gui::kFrameNone | gui::kStyleWordWrap, text_.c_str());
  body->SetFont(gui::BuiltInFont(gui::BuiltInFontId::kBArial16));
  Add(body, false);
  if (AlarmBeepsOn()) WarningBeep();
}

int PowerOffAlarmWindow::Message(const gui::GuiMessage& message) {
  if (message.type != gui::kMsgPeriodic || message.parameter != 0) return GuiWindow::Message(message);
  // The test for a positive count makes the shutdown run once: the tenth tick takes the count from
  // 1 to 0, and later ticks find 0 and do nothing. The hook runs before the program is asked to
  // quit.
  if (ticksLeft_ > 0 && --ticksLeft_ == 0) {
    PowerOffHook();
    QuitApplication(0);
  }
  return 0;
}

}  // namespace ostrel
