// The error box of start-up: a window-system message box over the main
// window with a text, a caption, the stop sign and its OK button, waiting
// until the user confirms it (ENTER, ESC, space or a tap on OK) or the
// program is asked to quit. A '$' in the text breaks a line, as in every
// box; the box grows by a line for each further one.
// It is drawn straight onto the display, since the kit's loop does not run
// yet when start-up fails. Each box shown is recorded as a program step
// "MessageBox <caption>: <text>".
#pragma once

namespace ostrel {

void ShowStartupErrorBox(const char* text, const char* caption);

}  // namespace ostrel
