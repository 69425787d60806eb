/*
 * Builds the drawing kit once per process and lets a target drain and empty it. Display, queue,
 * fonts and desktop are made in that order on the first call of Desktop, which Settle and
 * RemoveAll go through themselves.
 */
#include "tests/fuzz/support/fuzz_screen.h"

#include "frame/language/font_roles.h"
#include "platform/gui/core/display.h"
#include "platform/gui/base/gui_message_queue.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace ostrel::fuzz {
namespace {

gui::GuiMessageQueue& Queue() {
  static gui::GuiMessageQueue queue;
  return queue;
}

}  // namespace

gui::GuiDesktop& Desktop() {
  static gui::GuiDesktop* desktop = [] {
    World();
    static gui::GuiDisplay display;
    gui::GuiDisplay::SetInstance(&display);
    Queue();
    SelectLanguageFonts(0);
    static gui::GuiDesktop made(gui::GuiRect(0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1));
    return &made;
  }();
  return *desktop;
}

void Settle() {
  gui::GuiDesktop& desktop = Desktop();
  Queue().SetIdlePump([] { return false; });
  desktop.Execute();
  desktop.DrawInvalid();
  Queue().SetIdlePump(nullptr);
}

void RemoveAll() {
  gui::GuiDesktop& desktop = Desktop();
  while (gui::GuiWidget* window = desktop.FirstChild()) {
    window->Destroy();
    Settle();
    // Compares addresses only, as the window may be deleted by now; without the break a window
    // that stays would loop forever.
    if (desktop.FirstChild() == window) break;  // a window that would not go
  }
}

}  // namespace ostrel::fuzz
