// Raising and lowering the soft input panel for an entry field: the panel is
// placed where it does not cover the field, and while it is up the keypad's
// '+', '-', '*' and '/' keys type their characters (KeypadCharMode).
#pragma once

namespace ostrel {

// Shows the panel: a field whose client top lies at or above half the visible
// desktop's height gets the panel at the bottom (2 pixels above the visible
// bottom), a lower field gets it at the top (y = 2); its left edge goes to
// x = 2. Sets KeypadCharMode to 1.
void RaiseSoftPanelFor(int fieldClientTop);

// Hides the panel and sets KeypadCharMode back to 0.
void LowerSoftPanel();

}  // namespace ostrel
