// The kit objects of one screen test: display, queue and desktop, a block
// font as the default text font, factory settings and no alarms. RunLoop
// runs the desktop's loop until the queue is empty (onIdle may feed more
// input and returns false to stop).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/core/display.h"
#include "tests/support/block_font.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/windows/gui_list.h"
#include "platform/gui/base/gui_message_queue.h"

namespace ostrel::testing {

constexpr int kLanguageCount = 10;  // 0 English ... 9 Japanese

// The program's texts and fonts of a built-in language, as a change of
// language sets them; UseEnglishAgain goes back to English.
void UseLanguage(int language);
void UseEnglishAgain();
// Runs `show` once in each language with the kit's text-fit check on (show
// opens, draws, checks and closes what it shows); every text drawn past its
// box fails the test, naming the language, screen and text. Back in English
// afterwards.
void EveryLanguage(const std::function<void(int language)>& show);

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest();
  ~ScreenTest() override;

  int RunLoop(std::function<bool()> onIdle = nullptr);
  void PushKey(int key, uintptr_t word = 0);
  void PushTap(int x, int y);
  void PushTick();
  // Runs the loop once, then again after each message pushed by onIdle.
  void SetIdle(std::function<bool()> onIdle);
  int CountIn(const gui::GuiRect& r, gui::GuiColor c) const;
  // After a redraw of what is invalid: the index of the list's row painted
  // in the focus colour (the one with the most such pixels inside the
  // list's box), -1 when no row shows it.
  int HighlightedRow(const gui::GuiList* list);
  // The desktop's windows, top first.
  std::vector<gui::GuiWidget*> Windows() const;
  template <typename T>
  T* TopAs() const {
    return dynamic_cast<T*>(desktop_->TopWindow());
  }

  BlockFont font_{1, 255, 6, 10};
  gui::GuiDisplay display_;
  gui::GuiMessageQueue queue_;
  std::unique_ptr<gui::GuiDesktop> desktop_;
};

}  // namespace ostrel::testing
