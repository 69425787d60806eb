#include "mapview/screen/map_cursor_info.h"

namespace ostrel {

MapCursorInfoLines& GetMapCursorInfoLines() {
  static MapCursorInfoLines lines{};
  return lines;
}

void ResetMapCursorInfo() { GetMapCursorInfoLines() = MapCursorInfoLines{}; }

void IdentifyUnderCursor(int) {}

}  // namespace ostrel
