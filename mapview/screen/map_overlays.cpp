#include "mapview/screen/map_overlays.h"

namespace ostrel {

void ClearMapSelection() {}

int ResetGotoLine() { return -1; }

int DrawNavigationLines() { return -1; }

void DrawGotoLines(int) {}

}  // namespace ostrel
