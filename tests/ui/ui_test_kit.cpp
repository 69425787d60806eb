/*
 * Builds the surroundings a screen needs to run in a test, and feeds it input through the message
 * queue. The constructor installs the fixture's display and font in process-wide pointers before
 * it makes the desktop, and the destructor takes them out in a safe order for the members that die
 * after it. Pushed keys, taps and ticks only wait in the queue until a loop runs, either by
 * RunLoop or inside the code under test. The language helpers change process-wide settings, texts
 * and fonts, so a test that switches language has to switch back.
 */
#include "tests/ui/ui_test_kit.h"

#include <algorithm>

#include "frame/base/critical_section.h"
#include "frame/device/alarms.h"
#include "frame/language/font_roles.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/text/text_codec.h"
#include "platform/gui/core/text_fit_check.h"

namespace ostrel::testing {
namespace {

// As the program asserts: no widget is destroyed under GlobalDataLock.
void FailUnderGlobalDataLock(const gui::GuiWidget*) {
  // ADD_FAILURE marks the test as failed without leaving it, so the destruction under way is still
  // completed.
  if (GlobalDataLock().IsHeldByCurrentThread()) ADD_FAILURE() << "a widget destroyed while GlobalDataLock is held";
}

}  // namespace

// The setting is written first because the calls after it take no language and work from what is
// stored.
void UseLanguage(int language) {
  WriteSetting(setting::UiLanguage, int32_t{language});
  ApplyLanguageSetting();
  LoadUiMessages();
  ApplyLanguageFonts();
}

void UseEnglishAgain() {
  UseLanguage(0);
  ResetFontAssignment();
  SelectLanguageFonts(0);
  gui::SetDoubleByteTextProvider(nullptr);
}

void EveryLanguage(const std::function<void(int language)>& show) {
  for (int language = 0; language < kLanguageCount; ++language) {
    UseLanguage(language);
    gui::TextFitRecorder fit;
    // The recorder lives for one pass only, so it is unhooked before it goes out of scope. A fatal
    // assertion inside show returns from show alone, so the unhooking still happens.
    gui::SetTextFitSink(&fit);
    show(language);
    gui::SetTextFitSink(nullptr);
    for (const gui::CutText& cut : fit.cuts) {
      ADD_FAILURE() << "language " << language << ", " << cut.screen << ": \"" << cut.text << "\" drawn past its box";
    }
  }
  UseEnglishAgain();
}

ScreenTest::ScreenTest() {
  ResetSettingsToFactory();
  ResetAlarms();
  // Every test starts with no language fonts assigned, whatever a test
  // before it in the same process chose.
  ResetFontAssignment();
  gui::GuiDisplay::SetInstance(&display_);
  gui::SetDefaultTextFont(font_.Get());
  gui::SetDoubleByteTextProvider(nullptr);
  desktop_ = std::make_unique<gui::GuiDesktop>(gui::GuiRect(0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1));
  gui::SetDestroyCheck(&FailUnderGlobalDataLock);
}

ScreenTest::~ScreenTest() {
  // The desktop goes first, while the display, the font and the destroy check are still installed
  // for the widgets it takes down.
  desktop_.reset();
  gui::SetDestroyCheck(nullptr);
  gui::SetDefaultTextFont(nullptr);
  gui::GuiDisplay::SetInstance(nullptr);
  ResetSettingsToFactory();
  ResetAlarms();
}

int ScreenTest::RunLoop(std::function<bool()> onIdle) {
  // The pump holds onIdle by reference, so it must be removed before returning. It also replaces a
  // pump set by SetIdle, which does not come back afterwards.
  queue_.SetIdlePump([&onIdle]() { return onIdle ? onIdle() : false; });
  const int code = desktop_->Execute();
  queue_.SetIdlePump(nullptr);
  return code;
}

// Only installs the pump and runs nothing. It serves loops started by the code under test and
// stays until RunLoop or another SetIdle replaces it.
void ScreenTest::SetIdle(std::function<bool()> onIdle) { queue_.SetIdlePump(std::move(onIdle)); }

// Queues a press and its release with the same word, as one full keystroke.
void ScreenTest::PushKey(int key, uintptr_t word) {
  gui::GuiMessage down(gui::kMsgKeyDown, int16_t(key));
  down.word = word;
  queue_.Push(down);
  gui::GuiMessage up(gui::kMsgKeyUp, int16_t(key));
  up.word = word;
  queue_.Push(up);
}

void ScreenTest::PushTap(int x, int y) {
  gui::GuiMessage down(gui::kMsgPointerDown);
  down.point = gui::GuiPoint{int16_t(x), int16_t(y)};
  queue_.Push(down);
  gui::GuiMessage up(gui::kMsgPointerUp);
  up.point = down.point;
  queue_.Push(up);
}

void ScreenTest::PushTick() { queue_.Push(gui::GuiMessage(gui::kMsgPeriodic, 0)); }

int ScreenTest::CountIn(const gui::GuiRect& r, gui::GuiColor c) const {
  int n = 0;
  // Right and bottom edges belong to the rectangle, so a rectangle with equal edges counts one
  // pixel.
  for (int y = r.top; y <= r.bottom; ++y) {
    for (int x = r.left; x <= r.right; ++x) n += display_.GetPixel(x, y) == c;
  }
  return n;
}

int ScreenTest::HighlightedRow(const gui::GuiList* list) {
  desktop_->DrawInvalid();
  const gui::GuiRect box = list->ClientRect();
  const std::vector<gui::GuiWidget*> rows = list->Rows();
  int best = -1, most = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const gui::GuiRect r = rows[i]->Rect();
    // Cuts the row to the list's box, so a partly scrolled row counts only by its visible part and
    // a row wholly outside is skipped.
    const gui::GuiRect in(std::max(r.left, box.left), std::max(r.top, box.top), std::min(r.right, box.right),
                          std::min(r.bottom, box.bottom));
    if (in.top > in.bottom || in.left > in.right) continue;
    const int painted = CountIn(in, rows[i]->GetColor(gui::GuiWidget::kColorFocusBack));
    // Strictly more is needed, so a row with no focus pixels never wins and a tie stays with the
    // earlier row.
    if (painted > most) {
      most = painted;
      best = int(i);
    }
  }
  return best;
}

std::vector<gui::GuiWidget*> ScreenTest::Windows() const { return desktop_->Children(); }

}  // namespace ostrel::testing
