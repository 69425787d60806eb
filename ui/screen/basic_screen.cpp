/*
 * Opens screens on the desktop, closes them and passes messages on to the window that is then on
 * top. BasicScreen::Message routes global keys to HandKeyDown, which closes one screen and gives
 * the key to the next, so a stack of such screens unwinds by nested calls. DeliverTextEntered also
 * closes first and delivers afterwards, but under a new message type.
 */
#include "ui/screen/basic_screen.h"

#include "platform/gui/core/gui_desktop.h"
#include "ui/base/program_messages.h"

namespace ostrel {

bool IsGlobalKey(int key) {
  return key == gui::kKeyPage || key == gui::kKeyMenu || key == gui::kKeyLog || key == gui::kKeyMark;
}

int HandKeyDown(gui::GuiWidget* window, const gui::GuiMessage& message) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  // Taken off first so that TopWindow below finds the next window and not this one, which would
  // get the same key again.
  if (desktop && window->Parent() == desktop) desktop->Remove(window, false);
  window->Destroy();
  gui::GuiWidget* top = desktop ? desktop->TopWindow() : nullptr;
  return top ? top->Message(message) : 0;
}

namespace {

void AddToDesktop(gui::GuiWidget* screen, bool inFront, bool draw) {
  if (!screen) return;
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) {
    delete screen;
  } else if (inFront) {
    desktop->Add(screen, draw);
  } else {
    desktop->AddToEnd(screen, draw);
  }
}

}  // namespace

void OpenScreen(gui::GuiWidget* screen, bool draw) { AddToDesktop(screen, true, draw); }
void OpenScreenBehind(gui::GuiWidget* screen) { AddToDesktop(screen, false, false); }

int DeliverToTopWindow(gui::GuiMessage message) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  gui::GuiWidget* top = desktop ? desktop->TopWindow() : nullptr;
  if (!top) return 0;
  // The copy may still name an earlier target, so it is set to the receiver.
  message.target = top;
  return top->Message(message);
}

int DeliverTextEntered(gui::GuiWidget* screen, const gui::GuiMessage& trigger) {
  // Copying keeps the trigger's parameter for the receiver while the type is replaced.
  gui::GuiMessage entered = trigger;
  entered.type = kMsgTextEntered;
  screen->Destroy();
  return DeliverToTopWindow(entered);
}

BasicScreen::BasicScreen(const gui::GuiRect& rect, uint16_t style) : GuiDecoratedWindow(rect, 0, style) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
}

int BasicScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    if (message.parameter == gui::kKeyEsc) {
      Destroy();
      if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->InvalidateAll();
      return 0;
    }
    if (IsGlobalKey(message.parameter)) {
      HandKeyDown(this, message);
      return 0;
    }
  }
  return GuiDecoratedWindow::Message(message);
}

}  // namespace ostrel
