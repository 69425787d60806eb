// The map overlays as the map screen reaches them: the map selection, the
// goto lines and the navigation lines. Not built yet: the selection holds
// nothing, no goto line is ever drawn (so there is none to forget) and no
// navigation line is drawn.
#pragma once

namespace ostrel {

// Zeroes the selection's highlight words.
void ClearMapSelection();
// Erases the drawn goto line and forgets it; -1.
int ResetGotoLine();
// The goto or active route's legs: 20 for a goto, the route number when its
// legs were drawn, else -1.
int DrawNavigationLines();
// Mode 1 the position-to-destination line, mode 0 the departure-to-
// destination line.
void DrawGotoLines(int mode);

}  // namespace ostrel
