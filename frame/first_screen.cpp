/*
 * Builds a full-screen window of four text lines and hands it to the desktop. From then on
 * messages drive it: a key press or a periodic message rewrites one of the two lines it keeps
 * pointers to, and other messages go to GuiWindow. The restart value of StartupMode is cleared
 * before the window is made.
 */
#include "frame/first_screen.h"

#include <string>

#include "frame/settings_store.h"
#include "mapview/map_startup.h"
#include "platform/gui/builtin_fonts.h"
#include "platform/gui/gui_prompt.h"
#include "platform/gui/gui_window.h"

namespace ostrel {
namespace {

constexpr int32_t kStartupModeRestart = 2;
constexpr int kModeKeepStartupMode = 5;

// The last pixel belongs to a rectangle, hence the - 1; the three lines below the title are 24
// rows high with 8 free rows between them (48 to 71, then 80).
const gui::GuiRect kScreenRect(0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1);
const gui::GuiRect kTitleRect(0, 0, gui::kScreenWidth - 1, 31);
const gui::GuiRect kMapRect(8, 48, gui::kScreenWidth - 9, 71);
const gui::GuiRect kKeyRect(8, 80, gui::kScreenWidth - 9, 103);
const gui::GuiRect kTickRect(8, 112, gui::kScreenWidth - 9, 135);

// Callers pass temporary strings, so text.c_str() is valid only until the calling statement ends.
gui::GuiPrompt* MakeLine(const gui::GuiRect& rect, const std::string& text, gui::BuiltInFontId font) {
  return new gui::GuiPrompt(rect, text.c_str(), 0, gui::kFrameNone | gui::kJustifyLeft | gui::kStyleOwnText,
                            gui::BuiltInFont(font));
}

class FirstScreen : public gui::GuiWindow {
 public:
  FirstScreen() : GuiWindow(kScreenRect, 0, gui::kFrameNone) {
    auto* title = new gui::GuiPrompt(kTitleRect, "Ostrel", 0, gui::kFrameNone | gui::kJustifyCenter,
                                     gui::BuiltInFont(gui::BuiltInFontId::kBArial21));
    title->SetColor(kColorNormalBack, gui::kColorBlue);
    title->SetColor(kColorNormalText, gui::kColorWhite);
    Add(title, false);
    Add(MakeLine(kMapRect, "Base map: " + GetMapFileName().Name(), gui::BuiltInFontId::kBArial16), false);
    keyLine_ = MakeLine(kKeyRect, "Key: -", gui::BuiltInFontId::kBArial16);
    Add(keyLine_, false);
    tickLine_ = MakeLine(kTickRect, "Periodic: 0", gui::BuiltInFontId::kBArial16);
    Add(tickLine_, false);
  }

  int Message(const gui::GuiMessage& message) override {
    if (message.type == gui::kMsgKeyDown) {
      Show(keyLine_, "Key: " + std::to_string(message.parameter));
      return 0;
    }
    // Periodic messages with another parameter go on to GuiWindow uncounted; the first counted one
    // shows 1.
    if (message.type == gui::kMsgPeriodic && message.parameter == 0) {
      Show(tickLine_, "Periodic: " + std::to_string(++periodicCount_));
      return 0;
    }
    return GuiWindow::Message(message);
  }

 private:
  static void Show(gui::GuiPrompt* line, const std::string& text) {
    line->SetText(text.c_str());
    line->Redraw();
  }

  gui::GuiPrompt* keyLine_ = nullptr;
  gui::GuiPrompt* tickLine_ = nullptr;
  int periodicCount_ = 0;
};

}  // namespace

void ShowFirstScreen(gui::GuiDesktop* desktop, int mode) {
  // In mode 5 a stored 2 stays; in other modes it becomes 0, even when desktop is null and no
  // window is made.
  if (mode != kModeKeepStartupMode && ReadSetting(setting::StartupMode) == kStartupModeRestart)
    WriteSetting(setting::StartupMode, int32_t{0});
  if (desktop) desktop->Add(new FirstScreen, false);
}

}  // namespace ostrel
