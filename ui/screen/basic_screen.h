// The base of every program screen: a kit decorated window with background
// colour 1 (dark grey) that closes itself on ESC and hands the device's
// global keys down to the window beneath.
//
// Key-down 27 (ESC) destroys the screen and lets the desktop redraw what lay
// beneath. Key-down 5 (page), 8 (menu), 9 (data collection) or 17 (mark)
// removes the screen without redraw, destroys it and hands the same key to
// the desktop's topmost remaining window, so a global key closes every screen
// above the navigation page one by one until a window handles it. A typed
// character is never taken for one of these keys.
#pragma once
#include "platform/gui/windows/gui_decorated_window.h"

namespace ostrel {

// Keys that close a screen and go on to the window beneath.
bool IsGlobalKey(int key);

// Removes the window from the desktop without redraw, destroys it and hands
// the message to the topmost remaining window; returns that window's result
// (0 when there is none).
int HandKeyDown(gui::GuiWidget* window, const gui::GuiMessage& message);

// Adds a new screen in front of every other window (drawn when asked), or
// behind them (not drawn). A null screen (a failed allocation) adds
// nothing; without a desktop the screen is deleted.
void OpenScreen(gui::GuiWidget* screen, bool draw = true);
void OpenScreenBehind(gui::GuiWidget* screen);

// Hands the message synchronously to the desktop's topmost window (as its
// target) and returns that window's result; 0 when there is none.
int DeliverToTopWindow(gui::GuiMessage message);

// A picker or entry screen is done: it destroys itself and hands a copy of
// the message that made the choice, as MsgTextEntered (16387), synchronously
// to the window then on top (the screen object lives on until that handler
// has returned). Returns that window's result.
int DeliverTextEntered(gui::GuiWidget* screen, const gui::GuiMessage& trigger);

class BasicScreen : public gui::GuiDecoratedWindow {
 public:
  BasicScreen(const gui::GuiRect& rect, uint16_t style);
  int Message(const gui::GuiMessage& message) override;
};

}  // namespace ostrel
