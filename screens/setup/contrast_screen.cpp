/*
 * Tries contrast levels on the display while the popup is open. Pen and arrow keys both end in
 * TryLevel, which keeps level, percentage, slider and display in step. The setting stays untouched
 * until ENTER, which is why the other ways out can restore the old level from it.
 */
#include "screens/setup/contrast_screen.h"

#include <algorithm>
#include <new>

#include "frame/device/device_hooks.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/controls/gui_prompt.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {
namespace {

const gui::GuiRect kContrastRect(9, 52, 232, 311);
const gui::GuiRect kSliderRect(16, 92, 225, 128);
constexpr uint16_t kSliderStyle = 0x1102;
constexpr uint16_t kBarStyle = 2;
constexpr int kBarCount = 16;

}  // namespace

int ContrastToPercent(int level) {
  // With a base of 20, level 28 gives 100 + 100 * (-8) / 16 = 50. The fraction is cut from a
  // negative term, so the result rounds up: level 21 gives 100 - 93 = 7.
  return 100 + (100 * (level - GetContrastBase() - ContrastScreen::kLevelSteps)) / ContrastScreen::kLevelSteps;
}

ContrastScreen::ContrastScreen()
    : TitledListScreen(kContrastRect, GetUiMessage(text::kContrast), nullptr, true),
      level_(ReadSetting(setting::DisplayContrast)),
      percent_(int16_t(ContrastToPercent(level_))) {
  slider_ = new gui::GuiSlider(kSliderRect, 0, 100, kSliderId, kSliderStyle, percent_);
  Add(slider_, false);
  for (int i = 0; i < kBarCount; ++i) {
    // Strips of 10 pixels stacked from y 134 down to 294, strip i in palette colour i.
    auto* bar = new (std::nothrow) gui::GuiPrompt(gui::GuiRect(16, 134 + 10 * i, 225, 144 + 10 * i), "", 0, kBarStyle);
    if (!bar) continue;
    bar->SetColor(kColorNormalBack, gui::GuiColor(i));
    Add(bar, false);
  }
}

void ContrastScreen::TryLevel(int level) {
  level_ = int16_t(level);
  percent_ = int16_t(ContrastToPercent(level_));
  slider_->SetValue(percent_, true);
  SetDisplayContrast(level_);
}

int ContrastScreen::Message(const gui::GuiMessage& message) {
  const int base = GetContrastBase();
  if (message.type == gui::SignalType(kSliderId, gui::kSignalSelect)) {
    // The pen put the slider somewhere: the nearest level.
    const int steps = (slider_->Value() * kLevelSteps + 50) / 100;
    // Adding 50 before dividing by 100 rounds to the nearest step: a slider at 40 gives 690 / 100
    // = 6, and TryLevel then moves it to that level's own 38 percent.
    TryLevel(base + steps);
    return 0;
  }
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    const int key = message.parameter;
    if (key == gui::kKeyLeft) {
      int level = level_ - 1;
      // A result outside the range on either side becomes the base, so LEFT at the base stays
      // there.
      if (level < base || level > base + kLevelSteps) level = base;
      TryLevel(level);
      return 0;
    }
    if (key == gui::kKeyRight) {
      TryLevel(std::min(level_ + 1, base + kLevelSteps));
      return 0;
    }
    if (key == gui::kKeyEnter) {
      WriteSetting(setting::DisplayContrast, level_);
      Destroy();
      return 0;
    }
    if (key == gui::kKeyEsc || IsGlobalKey(key)) {
      SetDisplayContrast(ReadSetting(setting::DisplayContrast));
      // After the restore, a global key goes on to the base class, while ESC ends here.
      if (key == gui::kKeyEsc) {
        Destroy();
        return 0;
      }
    }
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
