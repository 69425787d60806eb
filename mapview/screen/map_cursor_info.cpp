#include "mapview/screen/map_cursor_info.h"

namespace ostrel {

MapCursorInfoLines& GetMapCursorInfoLines() {
  static MapCursorInfoLines lines{};
  return lines;
}

}  // namespace ostrel
