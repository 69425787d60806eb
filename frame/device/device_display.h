// Device functions of the screen: the splash picture and the system taskbar.
// GUI thread only.
#pragma once

namespace ostrel {

// Draws the program's splash picture (bitmap resource 102) 1:1 at the top
// left of the screen, after ending every open drawing bracket of the display.
// Nothing happens before the display over the main window exists.
void ShowSplashBitmap();

// Shows the system taskbar while the UI language is Japanese (its text entry
// needs the system's input panel button) and hides it otherwise.
void ApplyTaskBarVisibility();

}  // namespace ostrel
